// The tables of cases in tests/data, read from the text the build copies
// into tables_text.h, so that every program and platform runs the same
// cases from one place: shapes.in (operand shapes) and refusals.in (a valid
// base per function, one replacement per line, one message).
#ifndef TABLES_H
#define TABLES_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "../standin/controls.h"
#include "tables_text.h"

// The extents of one operand.
typedef std::vector<mwSize> ext;

// A shape of the table and what it is there for.
struct tshape {
    mwSize rx1, rc1, n, rc2, rx2;
    char what[80];
};

struct kshape {
    mwSize rx1, rc1, q1, q2;
    char what[80];
};

// A function's valid operands: their names and extents.
struct base {
    std::string fn;
    std::string name[3];
    ext d[3];
};

// One refused call: the base with operand op (0 to 2) replaced by an array
// of kind cls/cplx/sparse with extents d, or (op = -1) only its first
// nargs inputs given; with is the replacement as the table writes it, msg
// the line the call prints, with its newline.
struct refusal {
    std::string fn;
    int op;
    int nargs;
    int cls;
    bool cplx, sparse;
    ext d;
    std::string with;
    std::string msg;
};

static inline void table_fail(const std::string& line, const char* why)
{
    fprintf(stderr, "tests/data: %s in line \"%s\"\n", why, line.c_str());
    abort();
}

// The words of a line and where each one starts.
static inline std::vector<std::pair<std::string, size_t>>
words_of(const std::string& line)
{
    std::vector<std::pair<std::string, size_t>> w;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t", at);
        if (end == std::string::npos)
            end = line.size();
        w.push_back({line.substr(at, end - at), at});
        at = end;
    }
    return w;
}

// The lines of a table that are neither blank nor comments.
static inline std::vector<std::string> lines_of(const char* text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        size_t first = l.find_first_not_of(" \t\r");
        if (first != std::string::npos && l[first] != '#')
            out.push_back(l.substr(0, l.find_last_not_of(" \t\r") + 1));
    }
    return out;
}

static inline bool is_count(const std::string& w)
{
    return !w.empty() && w.find_first_not_of("0123456789") == std::string::npos;
}

// The lines of shapes.in for fn: its count extents, then what the case is
// for (the rest of the line).
static inline std::vector<std::pair<ext, std::string>>
shape_rows(const char* fn, size_t count)
{
    std::vector<std::pair<ext, std::string>> rows;
    for (const std::string& l : lines_of(shapes_text)) {
        auto w = words_of(l);
        if (w[0].first != fn)
            continue;
        ext e;
        size_t k = 1;
        for (; k < w.size() && is_count(w[k].first); ++k)
            e.push_back(strtoull(w[k].first.c_str(), nullptr, 10));
        if (e.size() != count)
            table_fail(l, "wrong number of extents");
        rows.push_back({e, k < w.size() ? l.substr(w[k].second) : ""});
    }
    if (rows.empty())
        table_fail(fn, "no shapes");
    return rows;
}

static inline std::vector<tshape> tarvel_table()
{
    std::vector<tshape> t;
    for (const auto& r : shape_rows("tarvel", 5)) {
        const ext& e = r.first;
        tshape s = {e[0], e[1], e[2], e[3], e[4], ""};
        snprintf(s.what, sizeof s.what, "%s", r.second.c_str());
        t.push_back(s);
    }
    return t;
}

static inline std::vector<kshape> kemrin_table()
{
    std::vector<kshape> t;
    for (const auto& r : shape_rows("kemrin", 4)) {
        const ext& e = r.first;
        kshape s = {e[0], e[1], e[2], e[3], ""};
        snprintf(s.what, sizeof s.what, "%s", r.second.c_str());
        t.push_back(s);
    }
    return t;
}

// The operands' extents of a shape: XAX1, then C and x, or CXC2 and rhs.
static inline void operands_of(const tshape& s, ext d[3])
{
    d[0] = {s.rx1, s.rx1, s.rc1};
    d[1] = {s.rc1, s.n, s.rc2};
    d[2] = {s.rx1, s.n, s.rx2};
}

static inline void operands_of(const kshape& s, ext d[3])
{
    d[0] = {s.rx1, s.rx1, s.rc1};
    d[1] = {s.rc1, s.q1, s.q2};
    d[2] = {s.rx1, s.q1, s.q2};
}

// A shape of the table as the extents of its three operands, labelled with
// its extents and what it is for.
struct shape_case {
    std::string fn;
    ext d[3];
    std::string label;
};

static inline std::vector<shape_case> shape_cases(const std::string& fn)
{
    std::vector<shape_case> t;
    if (fn == "tarvel")
        for (const tshape& s : tarvel_table()) {
            shape_case c = {fn, {}, ""};
            operands_of(s, c.d);
            c.label = "rx1=" + std::to_string(s.rx1) +
                      " rc1=" + std::to_string(s.rc1) +
                      " n=" + std::to_string(s.n) +
                      " rc2=" + std::to_string(s.rc2) +
                      " rx2=" + std::to_string(s.rx2) + ": " + s.what;
            t.push_back(c);
        }
    else
        for (const kshape& s : kemrin_table()) {
            shape_case c = {fn, {}, ""};
            operands_of(s, c.d);
            c.label = "rx1=" + std::to_string(s.rx1) +
                      " rc1=" + std::to_string(s.rc1) +
                      " q1=" + std::to_string(s.q1) +
                      " q2=" + std::to_string(s.q2) + ": " + s.what;
            t.push_back(c);
        }
    return t;
}

// Extents as the host keeps them: trailing extents of 1 past the second
// dropped.
static inline ext host_form(ext d)
{
    while (d.size() > 2 && d.back() == 1)
        d.pop_back();
    return d;
}

// "3x4x2" as extents.
static inline ext extents_of(const std::string& w, const std::string& line)
{
    ext e;
    size_t at = 0;
    while (at <= w.size()) {
        size_t end = w.find('x', at);
        if (end == std::string::npos)
            end = w.size();
        const std::string part = w.substr(at, end - at);
        if (!is_count(part))
            table_fail(line, "bad extents");
        e.push_back(strtoull(part.c_str(), nullptr, 10));
        at = end + 1;
    }
    return e;
}

static inline std::vector<base> base_table()
{
    std::vector<base> t;
    for (const std::string& l : lines_of(refusals_text)) {
        auto w = words_of(l);
        if (w[0].first != "base")
            continue;
        if (w.size() != 5)
            table_fail(l, "a base names a function and three operands");
        base b;
        b.fn = w[1].first;
        for (int k = 0; k < 3; ++k) {
            const std::string& o = w[2 + k].first;
            const size_t eq = o.find('=');
            if (eq == std::string::npos)
                table_fail(l, "an operand is NAME=EXTENTS");
            b.name[k] = o.substr(0, eq);
            b.d[k] = extents_of(o.substr(eq + 1), l);
        }
        t.push_back(b);
    }
    return t;
}

static inline const base& base_of(const std::string& fn)
{
    static const std::vector<base> t = base_table();
    for (const base& b : t)
        if (b.fn == fn)
            return b;
    table_fail(fn, "no base");
    return t[0];
}

// The kinds of array a refusal can put in an operand's place.
static inline bool kind_of(const std::string& w, refusal* r)
{
    static const struct {
        const char* name;
        int cls;
        bool cplx, sparse;
    } kinds[] = {
        {"single", standin_single, false, false},
        {"int32", standin_int32, false, false},
        {"uint8", standin_uint8, false, false},
        {"logical", standin_logical, false, false},
        {"char", standin_char, false, false},
        {"cell", standin_cell, false, false},
        {"struct", standin_struct, false, false},
        {"complex", standin_double, true, false},
        {"sparse", standin_double, false, true},
    };
    for (const auto& k : kinds)
        if (w == k.name) {
            r->cls = k.cls;
            r->cplx = k.cplx;
            r->sparse = k.sparse;
            return true;
        }
    return false;
}

static inline std::vector<refusal> refusal_table()
{
    std::vector<refusal> t;
    for (const std::string& l : lines_of(refusals_text)) {
        auto w = words_of(l);
        if (w[0].first == "base")
            continue;
        if (w.size() < 4)
            table_fail(l, "a refusal is FN WHAT REPLACEMENT MESSAGE");
        const base& b = base_of(w[0].first);
        refusal r = {b.fn,           -1,         3,
                     standin_double, false,      false,
                     ext(),          w[2].first, l.substr(w[3].second) + "\n"};
        const std::string &what = w[1].first, &with = w[2].first;
        if (what == "nargs") {
            r.nargs = atoi(with.c_str());
        } else {
            for (int k = 0; k < 3; ++k)
                if (what == b.name[k])
                    r.op = k;
            if (r.op < 0)
                table_fail(l, "no such operand");
            r.d = b.d[r.op];
            if (!kind_of(with, &r))
                r.d = extents_of(with, l);
        }
        t.push_back(r);
    }
    return t;
}

#endif
