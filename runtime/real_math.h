// The functions of real numbers that the x87 computes itself. Angles are in radians.
#pragma once

constexpr double pi = 3.14159265358979323846;

inline double square_root(double x) {
    asm("fsqrt" : "+t"(x));
    return x;
}

inline double sine(double x) {
    asm("fsin" : "+t"(x));
    return x;
}

inline double cosine(double x) {
    asm("fcos" : "+t"(x));
    return x;
}

// The angle of the point (x, y), from -pi to pi.
inline double arctangent(double y, double x) {
    asm("fpatan" : "+t"(x) : "u"(y) : "st(1)");
    return x;
}

inline double logarithm10(double x) {
    asm("fldlg2\n fxch\n fyl2x" : "+t"(x) : : "st(7)");
    return x;
}
