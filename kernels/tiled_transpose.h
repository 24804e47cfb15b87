// The transposing copy of the Octave builds: an rx2 x m matrix ("wide",
// leading dimension rx2) and its transpose ("tall", leading dimension m),
// one made from the other in cache-sized chunks of plain loads and stores,
// so that every bit moves unchanged. The MATLAB builds make the same copy
// with dcopy calls (tarvel_kernel.cpp).
#ifndef TILED_TRANSPOSE_H
#define TILED_TRANSPOSE_H

#include "../common/sizes.h"

// to_tall: tall from wide; otherwise wide from tall.
void tiled_transpose(extent rx2, extent m, double* wide, double* tall,
                     bool to_tall);

#endif
