#pragma once
// The calling thread's last error, shared by the files of the socket layer; nobody
// outside platform/net includes this.

namespace net::detail {

void setError(int error);
// Records kSystemError with the system's error number.
void setSystemError(int systemError);

}  // namespace net::detail
