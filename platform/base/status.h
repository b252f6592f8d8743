#pragma once
// Status codes passed between engine calls, in the numbering of the platform the
// system was designed on: 0 is success, negative values are failures. Settings and
// messages show these numbers, so they keep their original values.

#include <cstdint>

using Status = std::int32_t;

namespace status_detail {
constexpr Status code(std::uint32_t bits) { return static_cast<Status>(bits); }
}  // namespace status_detail

inline constexpr Status S_OK = 0;
inline constexpr Status E_FAIL = status_detail::code(0x80004005u);
inline constexpr Status E_NOTIMPL = status_detail::code(0x80004001u);
inline constexpr Status E_INVALIDARG = status_detail::code(0x80070057u);
inline constexpr Status E_OUTOFMEMORY = status_detail::code(0x8007000Eu);
// A file or device that is not there (the platform's "file not found" as a status).
inline constexpr Status STATUS_FILE_NOT_FOUND = status_detail::code(0x80070002u);

inline constexpr Status D3DERR_WRONGTEXTUREFORMAT = status_detail::code(0x88760818u);
inline constexpr Status D3DERR_OUTOFVIDEOMEMORY = status_detail::code(0x8876017Cu);
inline constexpr Status D3DERR_DEVICELOST = status_detail::code(0x88760868u);
inline constexpr Status D3DERR_DEVICENOTRESET = status_detail::code(0x88760869u);
inline constexpr Status D3DERR_NOTAVAILABLE = status_detail::code(0x8876086Au);
inline constexpr Status D3DERR_INVALIDCALL = status_detail::code(0x8876086Cu);
inline constexpr Status D3DXERR_INVALIDDATA = status_detail::code(0x88760B59u);

inline constexpr Status DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr Status DSERR_BADFORMAT = status_detail::code(0x88780064u);
inline constexpr Status DSERR_BUFFERLOST = status_detail::code(0x88780096u);
inline constexpr Status DSERR_UNINITIALIZED = status_detail::code(0x887800AAu);
inline constexpr Status DSERR_NODRIVER = status_detail::code(0x88780078u);

[[nodiscard]] constexpr bool failed(Status s) { return s < 0; }
[[nodiscard]] constexpr bool succeeded(Status s) { return s >= 0; }

// A short English text for a status, as the start-up error boxes show it.
// Never null; unknown codes give "Unknown error".
[[nodiscard]] const char* statusText(Status s);
