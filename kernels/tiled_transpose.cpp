#include "tiled_transpose.h"

namespace {

// The copies chunk by chunk: for a chunk of columns of wide, every row of
// wide in turn, which is a stretch of a column of tall. A row's loads come
// at stride rx2, one line for each element, and the next rows take their
// elements from the same lines, so those lines must stay cached in between.
// Where rx2 holds a large power of two, the stride maps them all to a few
// sets of the first-level cache (64 sets of 64-byte lines, 4 KiB a way, in
// today's processors), and a long row pushes them out before the next row
// comes: the dcopy loop then loads a line again for each element it takes.
// So a chunk is what the sets the stride reaches hold in an 8-way cache, at
// least 16 columns. A stride that reaches every set takes whole rows, as
// the dcopy loop does: with the host's BLAS threads, the lines were last
// written on other cores, and long stretches of tall fetch them fastest
// (at rx2 = 120, chunks of 16 lost 10% against whole rows, chunks of 256
// 5%). Timed in Octave at rx = 64, 120, 128, 250 and 256 (rc = 8, n = 4)
// against fixed chunks of 16, 32, 64 and 256 columns.
const extent way = 512;  // the doubles of 4 KiB
const extent sets = 64, ways = 8, least = 16;

extent chunk_of(extent rx2, extent m)
{
    extent g = way, r = rx2 % way;  // g becomes gcd(way, rx2)
    while (r) {
        const extent t = g % r;
        g = r;
        r = t;
    }
    const extent reach = way / g;
    if (reach >= sets)
        return m;
    return ways * reach < least ? least : ways * reach;
}

}  // namespace

// Plain loads and stores, so every bit moves unchanged (no arithmetic
// touches a value).
void tiled_transpose(extent rx2, extent m, double* wide, double* tall,
                     bool to_tall)
{
    const extent chunk = chunk_of(rx2, m);
    for (extent kb = 0; kb < m; kb += chunk) {
        const extent ke = kb + chunk < m ? kb + chunk : m;
        for (extent j = 0; j < rx2; ++j) {
            double* w = wide + j;
            double* t = tall + j * m;
            if (to_tall)
                for (extent k = kb; k < ke; ++k)
                    t[k] = w[k * rx2];
            else
                for (extent k = kb; k < ke; ++k)
                    w[k * rx2] = t[k];
        }
    }
}
