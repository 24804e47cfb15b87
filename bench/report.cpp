// The report: reads what the native runs and the Octave peers wrote into the
// output folder and prints the tables, writes results.csv, tarvel_steps.csv
// and the data of the plot, and says which targets are met.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cases.h"

typedef std::map<std::string, double> times;

struct peer {
    double us = NAN;      // fastest peer
    std::string code;     // which one
    double plugin = NAN;  // the Octave build of the plug-in
    double err = 0;       // largest maxrel seen
};

static std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> v;
    std::stringstream in(s);
    std::string f;
    while (std::getline(in, f, sep))
        v.push_back(f);
    return v;
}

// name,us lines; the first comment line is kept as the run's description.
static bool read_native(const std::string& path, times& t, std::string& about)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "name,us")
            continue;
        if (line[0] == '#') {
            about = line.substr(1);
            continue;
        }
        std::vector<std::string> f = split(line, ',');
        if (f.size() == 2)
            t[f[0]] = atof(f[1].c_str());
    }
    return true;
}

// function,index,code,us,maxrel lines, keyed "function/index".
static bool read_octave(const std::string& path, std::map<std::string, peer>& p,
                        std::string& about)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("function,", 0) == 0)
            continue;
        if (line[0] == '#') {
            about = line.substr(1);
            continue;
        }
        std::vector<std::string> f = split(line, ',');
        if (f.size() != 5)
            continue;
        peer& e = p[f[0] + "/" + f[1]];
        double us = atof(f[3].c_str());
        e.err = fmax(e.err, atof(f[4].c_str()));
        if (f[2] == "plugin")
            e.plugin = us;
        else if (isnan(e.us) || us < e.us) {
            e.us = us;
            e.code = f[2];
        }
    }
    return true;
}

static double get(const times& t, const std::string& k)
{
    auto it = t.find(k);
    return it == t.end() ? NAN : it->second;
}

// A CSV cell: empty when the figure does not apply.
static std::string cell(double v, const char* fmt = "%.4g")
{
    if (isnan(v))
        return "";
    char s[64];
    snprintf(s, sizeof s, fmt, v);
    return s;
}

// A table cell: a dash when the figure does not apply.
static std::string show(double v, const char* fmt = "%.3g")
{
    return isnan(v) ? "-" : cell(v, fmt);
}

struct row {
    std::string fn, name;
    double flops, floor, call, host, peer, plugin;
    std::string code;
    mwSize rx1, rx2;
    double err;
};

static void print_rows(const std::vector<row>& rows, const char* fn,
                       double peak)
{
    printf("\n%s: one call through the test host against its floor; "
           "peers in Octave\n", fn);
    printf("%-34s %10s %10s %6s %7s %7s %6s %10s %-8s %10s %7s %7s\n", "case",
           "floor_us", "call_us", "c/f", "host_us", "GFLOP/s", "peak", "peer_us",
           "peer", "octmex_us", "p/plug", "p/call");
    for (const row& r : rows) {
        if (r.fn != fn)
            continue;
        double gf = r.flops / r.call / 1e3;
        printf("%-34s %10s %10s %6s %7s %7s %5s%% %10s %-8s %10s %7s %7s\n",
               r.name.c_str(), show(r.floor, "%.4g").c_str(),
               show(r.call, "%.4g").c_str(), show(r.call / r.floor, "%.3f").c_str(),
               show(r.host, "%.2f").c_str(), show(gf).c_str(),
               show(100 * gf / peak, "%.0f").c_str(), show(r.peer, "%.4g").c_str(),
               r.code.empty() ? "-" : r.code.c_str(),
               show(r.plugin, "%.4g").c_str(),
               show(r.peer / r.plugin, "%.2f").c_str(),
               show(r.peer / r.call, "%.2f").c_str());
    }
}

// The peer targets: tarvel 10x at rx = 4 and 4x at rx = 16, kemrin 10x at
// rx1 <= 8 and 1.5x at rx1 >= 32, and never slower anywhere.
static double peer_goal(const row& r)
{
    if (r.fn == "tarvel") {
        if (r.rx1 == r.rx2 && r.rx1 == 4)
            return 10;
        if (r.rx1 == r.rx2 && r.rx1 == 16)
            return 4;
        return 1;
    }
    if (r.rx1 <= 8)
        return 10;
    if (r.rx1 >= 32)
        return 1.5;
    return 1;
}

int report_main(const char* dirname)
{
    const std::string dir = dirname;
    times st, mt, serial;
    std::string about_st, about_mt, about_serial, about_oct;
    if (!read_native(dir + "/native.csv", st, about_st)) {
        fprintf(stderr, "report: no %s/native.csv\n", dirname);
        return 1;
    }
    bool have_mt = read_native(dir + "/native_mt.csv", mt, about_mt);
    bool have_serial =
        read_native(dir + "/native_serial.csv", serial, about_serial);
    std::map<std::string, peer> oct;
    bool have_oct = read_octave(dir + "/octave.csv", oct, about_oct);

    const double peak = 2.0 * 2000 * 2000 * 2000 / get(st, "peak/dgemm2000") / 1e3;
    printf("\nBLAS behind the stand-in:%s\n", about_st.c_str());
    printf("peak: dgemm 2000x2000, one thread: %.1f GFLOP/s", peak);
    double p256 = 2.0 * 256 * 256 * 256 / get(st, "peak/dgemm256") / 1e3;
    double p64 = 2.0 * 64 * 64 * 64 / get(st, "peak/dgemm64") / 1e3;
    printf(" (256: %.1f, 64: %.1f)\n", p256, p64);
    printf("Octave:%s\n", have_oct ? about_oct.c_str() : " not run");

    std::vector<row> rows;
    std::vector<tshape> tc = tarvel_cases();
    std::vector<kshape> kc = kemrin_cases();
    for (size_t i = 0; i < tc.size() + kc.size(); ++i) {
        bool t = i < tc.size();
        size_t k = t ? i : i - tc.size();
        row r;
        r.fn = t ? "tarvel" : "kemrin";
        r.name = t ? case_name(tc[k]) : case_name(kc[k]);
        r.flops = t ? case_flops(tc[k]) : case_flops(kc[k]);
        r.rx1 = t ? tc[k].rx1 : kc[k].rx1;
        r.rx2 = t ? tc[k].rx2 : kc[k].rx1;
        auto key = [&](const char* what) {
            return r.fn + "/" + what + "/" + std::to_string(k);
        };
        r.floor = get(st, key("floor"));
        r.call = get(st, key("call"));
        r.host = get(st, key("calldry")) - get(st, key("floordry"));
        peer p;
        auto it = oct.find(r.fn + "/" + std::to_string(k));
        if (it != oct.end())
            p = it->second;
        r.peer = p.us;
        r.plugin = p.plugin;
        r.code = p.code;
        r.err = p.err;
        rows.push_back(r);
    }

    print_rows(rows, "tarvel", peak);
    print_rows(rows, "kemrin", peak);
    printf("\nc/f = call_us / floor_us; host_us = the same two in dry mode "
           "(BLAS calls counted, not\ncarried out): what gateway, checks, "
           "output and kernel code cost beyond the BLAS work.\nGFLOP/s and peak "
           "are for the call. peer = fastest Octave code (its time in peer_us); "
           "octmex_us =\nthe Octave build of the plug-in; p/plug = peer_us / "
           "octmex_us; p/call = peer_us / call_us\n(the native call, for "
           "reference only).\n");

    // results.csv
    FILE* out = fopen((dir + "/results.csv").c_str(), "w");
    if (!out) {
        perror("results.csv");
        return 1;
    }
    fprintf(out, "function,case,floor_us,call_us,call_over_floor,gflops,"
                 "fraction_of_peak,peer_us,peer_over_plugin\n");
    for (const row& r : rows) {
        double gf = r.flops / r.call / 1e3;
        fprintf(out, "%s,%s,%s,%s,%s,%s,%s,%s,%s\n", r.fn.c_str(),
                r.name.c_str(), cell(r.floor).c_str(), cell(r.call).c_str(),
                cell(r.call / r.floor, "%.4f").c_str(), cell(gf).c_str(),
                cell(gf / peak, "%.4f").c_str(), cell(r.peer).c_str(),
                cell(r.peer / r.plugin, "%.4g").c_str());
    }
    fclose(out);

    // tarvel's floor by step.
    FILE* steps = fopen((dir + "/tarvel_steps.csv").c_str(), "w");
    if (!steps) {
        perror("tarvel_steps.csv");
        return 1;
    }
    fprintf(steps, "case,step,us,share\n");
    printf("\ntarvel: the floor by step, share of the sum of the steps "
           "(each step timed alone over all slices)\n%-34s", "case");
    for (int s = 0; s < tarvel_steps; ++s)
        printf(" %8s", step_names[s]);
    printf(" %10s %10s\n", "sum_us", "floor_us");
    for (size_t k = 0; k < tc.size(); ++k) {
        std::string id = "/" + std::to_string(k);
        double us[tarvel_steps], sum = 0;
        for (int s = 0; s < tarvel_steps; ++s) {
            us[s] = get(st, "tarvel/" + std::string(step_names[s]) + id);
            sum += us[s];
        }
        printf("%-34s", case_name(tc[k]).c_str());
        for (int s = 0; s < tarvel_steps; ++s) {
            printf(" %7.1f%%", 100 * us[s] / sum);
            fprintf(steps, "%s,%s,%s,%s\n", case_name(tc[k]).c_str(),
                    step_names[s], cell(us[s]).c_str(),
                    cell(us[s] / sum, "%.4f").c_str());
        }
        printf(" %10.4g %10.4g\n", sum, get(st, "tarvel/floor" + id));
    }
    fclose(steps);

    // Scratch placement at the focus case.
    if (!isnan(get(st, "place/huge2m/floor"))) {
        printf("\ntarvel at rx1=256 rc1=8 n=4 rc2=8 rx2=256: the floor and its "
               "steps (us) by scratch placement\n%-9s %10s", "scratch", "floor");
        for (int s = 0; s < tarvel_steps; ++s)
            printf(" %9s", step_names[s]);
        printf("\n");
        size_t f = 0;
        for (size_t k = 0; k < tc.size(); ++k)
            if (tc[k].rx1 == 256 && tc[k].rx2 == 256 && tc[k].rc1 == 8 &&
                tc[k].n == 4)
                f = k;
        const char* kinds[] = {"heap", "align64", "align4k", "huge2m"};
        for (const char* kind : kinds) {
            bool heap = std::string(kind) == "heap";
            std::string pre = std::string("place/") + kind + "/";
            auto at = [&](const std::string& step) {
                return heap ? get(st, "tarvel/" + step + "/" + std::to_string(f))
                            : get(st, pre + step);
            };
            printf("%-9s %10.0f", kind, at("floor"));
            for (int s = 0; s < tarvel_steps; ++s)
                printf(" %9.1f", at(step_names[s]));
            printf("\n");
        }
    }

    // Other BLAS threading and builds, on a few cases.
    if (have_mt || have_serial) {
        printf("\nBLAS threading and build: the same benchmarks, us\n");
        printf("  one thread:%s\n", about_st.c_str());
        if (have_mt)
            printf("  threads:   %s\n", about_mt.c_str());
        if (have_serial)
            printf("  serial:    %s\n", about_serial.c_str());
        printf("%-48s %12s %12s %8s %12s %8s\n", "benchmark", "one thread",
               "threads", "ratio", "serial", "ratio");
        std::map<std::string, bool> names;
        for (auto& e : mt)
            names[e.first] = true;
        for (auto& e : serial)
            names[e.first] = true;
        for (auto& e : names) {
            const std::string& n = e.first;
            std::vector<std::string> f = split(n, '/');
            std::string label = n;
            if (f.size() == 3 && (f[0] == "tarvel" || f[0] == "kemrin")) {
                size_t k = strtoul(f[2].c_str(), nullptr, 10);
                label = f[0] + " " + f[1] + " " +
                        (f[0] == "tarvel" ? case_name(tc[k]) : case_name(kc[k]));
            }
            double a = get(st, n), b = get(mt, n), c = get(serial, n);
            printf("%-48s %12s %12s %8s %12s %8s\n", label.c_str(),
                   show(a, "%.4g").c_str(), show(b, "%.4g").c_str(),
                   show(a / b, "%.2f").c_str(), show(c, "%.4g").c_str(),
                   show(a / c, "%.2f").c_str());
        }
        printf("ratio = one thread / the other (above 1: the other is "
               "faster)\n");
    }

    // The plot's data: GFLOP/s against the flops of one call, per series.
    FILE* plot = fopen((dir + "/plot.dat").c_str(), "w");
    if (plot) {
        const char* fns[] = {"tarvel", "kemrin"};
        for (const char* fn : fns) {
            for (int series = 0; series < 3; ++series) {
                fprintf(plot, "# %s %s\n", fn,
                        series == 0 ? "plug-in (test host)"
                                    : series == 1 ? "plug-in (Octave)"
                                                  : "fastest Octave peer");
                for (const row& r : rows) {
                    if (r.fn != fn)
                        continue;
                    double us = series == 0 ? r.call
                                            : series == 1 ? r.plugin : r.peer;
                    if (!isnan(us))
                        fprintf(plot, "%.6g %.6g\n", r.flops, r.flops / us / 1e3);
                }
                // gnuplot needs a point in every block it is told to plot.
                fprintf(plot, "NaN NaN\n\n\n");
            }
        }
        fprintf(plot, "# peak\n%.6g\n", peak);
        fclose(plot);
    }

    // Targets.
    printf("\nTargets\n");
    int bad = 0, total = 0;
    for (const row& r : rows) {
        double lim = r.floor >= 10 ? 1.05 : 1.25;
        double q = r.call / r.floor;
        ++total;
        if (!(q <= lim)) {
            ++bad;
            printf("  missed: %s %s call/floor %.3f > %.2f (floor %.4g us, "
                   "host code %.2f us)\n", r.fn.c_str(), r.name.c_str(), q,
                   lim, r.floor, r.host);
        }
    }
    printf("call/floor <= 1.05 where the floor takes >= 10 us, <= 1.25 "
           "elsewhere: %d of %d met\n", total - bad, total);

    bool any_plugin = false;
    for (const row& r : rows)
        any_plugin = any_plugin || !isnan(r.plugin);
    const char* against = any_plugin ? "the Octave build of the plug-in"
                                     : "the native call (no Octave build of "
                                       "the plug-ins found)";
    if (!have_oct) {
        printf("peers: not measured (octave-cli did not run)\n");
    } else {
        bad = 0, total = 0;
        double worst = 0;
        for (const row& r : rows) {
            worst = fmax(worst, r.err);
            double plug = any_plugin ? r.plugin : r.call;
            double q = r.peer / plug;
            if (isnan(q))
                continue;
            ++total;
            double goal = peer_goal(r);
            if (!(q >= goal)) {
                ++bad;
                printf("  missed: %s %s peer (%s) / plug-in %.2f < %.1f\n",
                       r.fn.c_str(), r.name.c_str(), r.code.c_str(), q, goal);
            }
        }
        printf("plug-ins faster than the fastest Octave peer (tarvel 10x at "
               "rx=4, 4x at rx=16; kemrin\n10x at rx1<=8, 1.5x at rx1>=32; "
               "never slower), against %s:\n%d of %d met\n", against,
               total - bad, total);
        printf("largest difference between peer and plug-in results: %.2g "
               "(relative to the largest element)%s\n", worst,
               worst > 1e-10 ? "  WARNING: results differ" : "");
    }
    return 0;
}
