#pragma once
// The calling convention of the closed reader libraries' routines.

#ifdef _WIN32
#define VARNEL_LIBCALL __stdcall
#else
#define VARNEL_LIBCALL
#endif
