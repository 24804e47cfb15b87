// Calls tarvel and kemrin through the stand-in host on small examples and
// prints inputs and results as the host's command window would.
#include <stdio.h>
#include <string.h>

#include <string>

#include "../standin/controls.h"
#include "../standin/loader.h"

namespace {

mxArray* array3(mwSize d0, mwSize d1, mwSize d2, const double* v)
{
    mwSize dims[3] = {d0, d1, d2};
    mxArray* a = standin_array(standin_double, false, false, 3, dims);
    if (d0 * d1 * d2 != 0 && v)
        memcpy(mxGetPr(a), v, d0 * d1 * d2 * sizeof(double));
    return a;
}

// Prints name = value, page by page for a three-way array.
void show(const char* name, const mxArray* a)
{
    const mwSize* d = mxGetDimensions(a);
    mwSize nd = mxGetNumberOfDimensions(a);
    mwSize pages = nd > 2 ? d[2] : 1;
    const double* v = mxGetPr(a);
    for (mwSize p = 0; p < pages; ++p) {
        if (nd > 2)
            printf("%s(:,:,%zu) =\n\n", name, p + 1);
        else
            printf("%s =\n\n", name);
        for (mwSize i = 0; i < d[0]; ++i) {
            for (mwSize j = 0; j < d[1]; ++j)
                printf("  %9.4f", v[i + d[0] * (j + d[1] * p)]);
            printf("\n");
        }
        printf("\n");
    }
}

// One call with nlhs outputs asked for (one or two), showing what came back.
void call(const char* plugin, const char* text, const mxArray* in[3],
          int nlhs = 1)
{
    std::string path = std::string(PLUGIN_DIR) + "/" + plugin + ".mexa64";
    mexfn f = load_mex(path.c_str());
    printf(">> %s\n", text);
    mxArray* out[2] = {nullptr, nullptr};
    f(nlhs, out, 3, in);
    if (out[0])
        show("Y", out[0]);
    if (nlhs > 1 && out[1])
        show("info", out[1]);
}

}  // namespace

int main()
{
    standin_print_echo(true);

    // A 2 x 2 x 2 XAX1, C with n = 3 slices, a basis of rx2 = 2 columns.
    const double xax1[] = {4, 1, 1, 3, 1, 0, 0, 2};
    const double c[] = {1, 0, 2, 1, 0, 1, 1, 1, 0, 2, 1, 1};   // 2 x 3 x 2
    const double x[] = {1, 0, 0, 1, 1, 1, 2, 0, 0, 1, 1, -1};  // 2 x 3 x 2
    const mxArray* tin[3] = {array3(2, 2, 2, xax1), array3(2, 3, 2, c),
                             array3(2, 3, 2, x)};
    printf("tarvel: Y(k,a,c) = sum over i of (x_i' * A_ic * x_i)(k,a)\n\n");
    show("XAX1", tin[0]);
    show("C", tin[1]);
    show("x", tin[2]);
    call("tarvel", "Y = tarvel(XAX1, C, x)   % (rx2*rx2) x rc2 = 4 x 2", tin);

    // Two blocks of size 2; the first weight vector gives a singular block.
    const double k1[] = {2, 0, 0, 1};
    const double cxc2[] = {0, 1, 3};  // 1 x 3 x 1
    const double rhs[] = {5, 6, 7, 8, 9, 3};
    const mxArray* kin[3] = {array3(2, 2, 1, k1), array3(1, 3, 1, cxc2),
                             array3(6, 1, 1, rhs)};
    printf("kemrin: solves (sum over s of CXC2(s,j) * XAX1(:,:,s)) y_j = "
           "rhs_j\n\n");
    show("XAX1", kin[0]);
    show("CXC2", kin[1]);
    show("rhs", kin[2]);
    call("kemrin", "Y = kemrin(XAX1, CXC2, rhs)   % block 1 is singular", kin);
    call("kemrin", "[Y, info] = kemrin(XAX1, CXC2, rhs)   % info: 1 unsolved",
         kin, 2);

    const mxArray* bad[3] = {array3(3, 4, 2, nullptr), tin[1], tin[2]};
    call("tarvel", "Y = tarvel(rand(3,4,2), C, x)", bad);
    return 0;
}
