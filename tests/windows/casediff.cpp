// casediff MODE A B: compares two outputs of the case runner (one line per
// case: id, function, label, nlhs, msg="...", then for each output slot
// asked for out=none or out=MxN and the output's doubles in hex).
//   exact  every line byte for byte: messages, shapes and every bit.
//   close  the same cases, messages and shapes; each value within a
//          relative tolerance of the other's (NaN only where the other has
//          NaN), for builds whose BLAS rounds differently.
// Prints the cases that differ and why; exit status 1 if any does.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct slot {
    std::string shape;  // "none" or "MxN"
    std::vector<std::string> hex;
};

struct row {
    std::string head;  // everything before the first " out="
    std::vector<slot> outs;
};

bool parse(const std::string& line, row* r)
{
    size_t at = line.find(" out=");
    if (at == std::string::npos)
        return false;
    r->head = line.substr(0, at);
    std::istringstream rest(line.substr(at + 1));
    std::string w;
    while (rest >> w) {
        if (w.compare(0, 4, "out=") == 0)
            r->outs.push_back({w.substr(4), {}});
        else
            r->outs.back().hex.push_back(w);
    }
    for (const slot& s : r->outs)
        if (s.shape.empty())
            return false;
    return true;
}

double value(const std::string& hex)
{
    uint64_t b = strtoull(hex.c_str(), nullptr, 16);
    double v;
    memcpy(&v, &b, 8);
    return v;
}

bool load(const char* path, std::vector<std::string>* lines)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        printf("cannot read %s (was the case table run?)\n", path);
        return false;
    }
    std::string l;
    while (std::getline(f, l))
        lines->push_back(l);
    if (lines->empty()) {
        printf("%s holds no cases\n", path);
        return false;
    }
    return true;
}

std::string clip(const std::string& s)
{
    return s.size() <= 160 ? s : s.substr(0, 160) + "...";
}

// Why two output slots differ, or "" when they agree.
std::string compare(const slot& a, const slot& b, bool exact, double* worst)
{
    char buf[256];
    if (a.shape != b.shape)
        return "output " + a.shape + " against " + b.shape;
    if (a.hex.size() != b.hex.size())
        return "value counts differ";
    double scale = 1.0;
    for (const std::string& h : a.hex)
        if (isfinite(value(h)) && fabs(value(h)) > scale)
            scale = fabs(value(h));
    for (size_t i = 0; i < a.hex.size(); ++i) {
        if (a.hex[i] == b.hex[i])
            continue;
        double x = value(a.hex[i]), y = value(b.hex[i]);
        snprintf(buf, sizeof buf, "element %zu: %s (%.17g) against %s (%.17g)",
                 i, a.hex[i].c_str(), x, b.hex[i].c_str(), y);
        if (exact || isnan(x) != isnan(y))
            return buf;
        if (isnan(x))
            continue;
        double d = fabs(x - y) / scale;
        if (!(d <= 1e-10))
            return buf;
        if (d > *worst)
            *worst = d;
    }
    return "";
}

// Why two rows differ, or "" when they agree.
std::string compare(const row& a, const row& b, bool exact, double* worst)
{
    if (a.head != b.head)
        return "messages differ:\n    " + clip(a.head) + "\n    " +
               clip(b.head);
    if (a.outs.size() != b.outs.size())
        return "output counts differ";
    for (size_t k = 0; k < a.outs.size(); ++k) {
        std::string why = compare(a.outs[k], b.outs[k], exact, worst);
        if (!why.empty())
            return "output " + std::to_string(k + 1) + ": " + why;
    }
    return "";
}

size_t values_in(const row& r)
{
    size_t n = 0;
    for (const slot& s : r.outs)
        n += s.hex.size();
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (strcmp(argv[1], "exact") && strcmp(argv[1], "close"))) {
        fprintf(stderr, "usage: casediff exact|close A B\n");
        return 2;
    }
    bool exact = strcmp(argv[1], "exact") == 0;
    std::vector<std::string> la, lb;
    if (!load(argv[2], &la) || !load(argv[3], &lb))
        return 1;
    if (la.size() != lb.size())
        printf("%s has %zu cases, %s has %zu\n", argv[2], la.size(), argv[3],
               lb.size());

    int bad = la.size() == lb.size() ? 0 : 1;
    size_t values = 0;
    double worst = 0.0;
    for (size_t i = 0; i < la.size() && i < lb.size(); ++i) {
        std::string why;
        if (exact && la[i] == lb[i]) {
            row r;
            if (!parse(la[i], &r))
                why = "unreadable line";
            values += values_in(r);
        } else {
            row a, b;
            if (!parse(la[i], &a) || !parse(lb[i], &b))
                why = "unreadable line";
            else
                why = compare(a, b, exact, &worst);
            values += values_in(a);
            if (why.empty() && exact)
                why = "lines differ outside the values (line ends or spacing)";
        }
        if (!why.empty()) {
            ++bad;
            printf("case %zu differs: %s\n  in: %s\n", i, why.c_str(),
                   clip(la[i].substr(0, la[i].find(" msg="))).c_str());
        }
    }
    if (bad) {
        printf("FAIL: %s and %s differ (%s comparison)\n", argv[2], argv[3],
               argv[1]);
        return 1;
    }
    if (exact)
        printf("identical: %zu cases, %zu values, messages included\n",
               la.size(), values);
    else
        printf("same messages and shapes in %zu cases; %zu values, largest "
               "difference %.3g of the case's largest magnitude\n",
               la.size(), values, worst);
    return 0;
}
