// What the stand-in host offers the tests beyond the host interface: making
// arrays of every kind, the log of host calls, the captured messages, and
// the counters of the stand-in BLAS.
#ifndef CONTROLS_H
#define CONTROLS_H

#include "../common/mex_api.h"
#include "../common/blas.h"

#ifdef _WIN32
#ifdef STANDIN_BLAS_BUILD
#define STANDIN_BLAS_API __declspec(dllexport)
#else
#define STANDIN_BLAS_API __declspec(dllimport)
#endif
#else
#define STANDIN_BLAS_API __attribute__((visibility("default")))
#endif

enum standin_class {
    standin_double, standin_single, standin_int32, standin_uint8,
    standin_logical, standin_char, standin_cell, standin_struct
};

extern "C" {
// libmx: an array of class cls with nd extents; data zero-filled.
HOST_API mxArray* standin_array(int cls, bool complex, bool sparse, mwSize nd,
                                const mwSize* dims);
// A double array that reports the given extents but has no storage behind
// them: its data pointer points at one double. For calls whose outcome
// never reaches the data (refusals, allocation failures).
HOST_API mxArray* standin_fake(mwSize nd, const mwSize* dims);
// Arrays created and not yet destroyed, on this thread.
HOST_API long standin_live(void);
// New output matrices are filled with NaN (on by default); benchmarks turn
// it off so that a call costs what it would in the host.
HOST_API void standin_output_fill(bool on);
// The host calls made on this thread since the last clear.
HOST_API void standin_log_clear(void);
HOST_API int standin_log_count(void);
HOST_API const char* standin_log_name(int i);
HOST_API const mxArray* standin_log_arg(int i);
HOST_API void standin_log_add(const char* name, const mxArray* a);

// libmex: what mexPrintf printed on this thread since the last clear.
HOST_API const char* standin_printed(void);
HOST_API int standin_print_count(void);
HOST_API void standin_print_clear(void);
HOST_API void standin_print_echo(bool on);

// libmwblas: calls per routine ("dcopy", "dgemm", "daxpy", "dgemv",
// "dgesv") on this thread, calls refused for an illegal argument, and the
// integer arguments of the last call. In dry mode calls are counted and
// checked but not carried out.
STANDIN_BLAS_API long standin_blas_count(const char* routine);
STANDIN_BLAS_API long standin_blas_bad(void);
STANDIN_BLAS_API void standin_blas_reset(void);
STANDIN_BLAS_API void standin_blas_dry(bool on);
STANDIN_BLAS_API blasint standin_blas_last(int k);
STANDIN_BLAS_API const char* standin_blas_backend(void);
// For the stand-in LAPACK: counts a call; true when it is to be carried out.
STANDIN_BLAS_API bool standin_blas_note(int routine, bool bad, int nint,
                                        const blasint* ints);
}

enum {
    standin_dcopy, standin_dgemm, standin_daxpy, standin_dgemv, standin_dgesv,
    standin_routines
};

#endif
