// The part of the host's extension interface that the plug-ins use.
// Declared here so that the plug-ins build without the host's own headers;
// the same declarations serve the stand-in host used by the tests.
#ifndef MEX_API_H
#define MEX_API_H

#include <stddef.h>

// The host's size type: unsigned 64-bit on every platform we build for.
typedef size_t mwSize;

typedef struct mxArray_tag mxArray;

enum { mxREAL = 0 };

// MATLAB's 64-bit size interface: on Linux the plain names at symbol
// version v7.3 of libmx.so (the stand-in's libmx.map sets it); on Windows
// and macOS, whose libraries have no symbol versions, names of their own
// in libmx. GNU Octave's has the plain names everywhere.
#if (defined(_WIN32) || defined(__APPLE__)) && !defined(OCTAVE_MEX)
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#define mxGetDimensions mxGetDimensions_730
#define mxCreateDoubleMatrix mxCreateDoubleMatrix_730
#endif

#ifdef _WIN32
#ifdef HOST_BUILD
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __declspec(dllimport)
#endif
#define MEX_EXPORT __declspec(dllexport)
#else
#define HOST_API __attribute__((visibility("default")))
#define MEX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
HOST_API double* mxGetPr(const mxArray* a);
HOST_API mwSize mxGetNumberOfDimensions(const mxArray* a);
HOST_API const mwSize* mxGetDimensions(const mxArray* a);
HOST_API mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, int flag);
HOST_API void mxDestroyArray(mxArray* a);
HOST_API bool mxIsDouble(const mxArray* a);
HOST_API bool mxIsComplex(const mxArray* a);
HOST_API bool mxIsSparse(const mxArray* a);
HOST_API int mexPrintf(const char* text, ...);
#ifdef BLAS_THREADS
// The Octave builds, which keep threads: fn runs before the file is
// unloaded.
HOST_API int mexAtExit(void (*fn)(void));
#endif
}

#endif
