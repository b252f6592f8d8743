/*
 * Maps a status code to a fixed English text through one switch; the texts are string literals, so
 * callers may keep the pointer and must not free it.
 */
#include "platform/base/status.h"

const char* statusText(Status s) {
    switch (s) {
    case S_OK: return "No error";
    case E_FAIL: return "Unspecified failure";
    case E_NOTIMPL: return "Not implemented";
    // Also answers for DSERR_INVALIDPARAM, which has the same value; a case of its own would be a
    // duplicate label and not compile.
    case E_INVALIDARG: return "Invalid argument";
    case E_OUTOFMEMORY: return "Out of memory";
    case STATUS_FILE_NOT_FOUND: return "File not found";
    case D3DERR_WRONGTEXTUREFORMAT: return "Wrong texture format";
    case D3DERR_OUTOFVIDEOMEMORY: return "Out of video memory";
    case D3DERR_DEVICELOST: return "Device lost";
    case D3DERR_DEVICENOTRESET: return "Device not reset";
    case D3DERR_NOTAVAILABLE: return "Not available";
    case D3DERR_INVALIDCALL: return "Invalid call";
    case D3DXERR_INVALIDDATA: return "Invalid data";
    case DSERR_BADFORMAT: return "Unsupported wave format";
    case DSERR_BUFFERLOST: return "Sound buffer lost";
    case DSERR_UNINITIALIZED: return "Sound system not initialised";
    case DSERR_NODRIVER: return "No sound driver";
    default: return "Unknown error";
    }
}
