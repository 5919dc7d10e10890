// The butterflies of the dedicated radices 2, 3, 4, 5, 8 and 10, in place
// on z_0 .. z_(r-1), for any element type with the arithmetic of double: a
// double, or a vector of them, one transform per lane. Each is written
// exactly as the method states its operations.
#pragma once

// Internal to every file that includes it, since each wide file compiles
// these for its own instruction set.
namespace {

// Butterfly constants, these decimal values rather than the exact roots; the
// transform's rounding is defined by them.
constexpr double radix3A = -1.5;
constexpr double radix3B = 0.86602540378444;
constexpr double radix5C1 = -1.25;
constexpr double radix5C2 = 0.55901699437495;
constexpr double radix5C3 = -0.95105651629515;
constexpr double radix5C4 = -1.5388417685876;
constexpr double radix5C5 = 0.36327126400268;
constexpr double radix8H = 0.70710678118655;

// Complex products are written out as (ar br - ai bi) + i (ar bi + ai br)
// everywhere, so every recurrence rounds the same way.

// The butterflies work in place on z_0 .. z_(r-1); i (u + iv) = -v + iu.
// Always inlined: a pass is only fast with its butterfly inside its loop.

template <class T>
[[gnu::always_inline]] inline void butterfly2(T* zr, T* zi)
{
    const T r0 = zr[0] + zr[1], i0 = zi[0] + zi[1];
    zr[1] = zr[0] - zr[1];
    zi[1] = zi[0] - zi[1];
    zr[0] = r0;
    zi[0] = i0;
}

template <class T>
[[gnu::always_inline]] inline void butterfly3(T* zr, T* zi)
{
    const T tr = zr[1] + zr[2], ti = zi[1] + zi[2];
    const T z0r = zr[0] + tr, z0i = zi[0] + ti;
    const T mr = z0r + radix3A * tr, mi = z0i + radix3A * ti;
    const T sr = radix3B * (zr[1] - zr[2]), si = radix3B * (zi[1] - zi[2]);
    zr[0] = z0r;
    zi[0] = z0i;
    zr[1] = mr + si; // m - i s
    zi[1] = mi - sr;
    zr[2] = mr - si; // m + i s
    zi[2] = mi + sr;
}

template <class T>
[[gnu::always_inline]] inline void butterfly4(T* zr, T* zi)
{
    const T pr = zr[0] + zr[2], pi = zi[0] + zi[2];
    const T qr = zr[1] + zr[3], qi = zi[1] + zi[3];
    const T ur = zr[0] - zr[2], ui = zi[0] - zi[2];
    const T vr = zr[1] - zr[3], vi = zi[1] - zi[3];
    zr[0] = pr + qr;
    zi[0] = pi + qi;
    zr[2] = pr - qr;
    zi[2] = pi - qi;
    zr[1] = ur + vi; // u - i v
    zi[1] = ui - vr;
    zr[3] = ur - vi; // u + i v
    zi[3] = ui + vr;
}

template <class T>
[[gnu::always_inline]] inline void butterfly5(T* zr, T* zi)
{
    const T t1r = zr[1] + zr[4], t1i = zi[1] + zi[4];
    const T t2r = zr[2] + zr[3], t2i = zi[2] + zi[3];
    const T t3r = zr[1] - zr[4], t3i = zi[1] - zi[4];
    const T t4r = zr[3] - zr[2], t4i = zi[3] - zi[2];
    const T t5r = t1r + t2r, t5i = t1i + t2i;
    const T z0r = zr[0] + t5r, z0i = zi[0] + t5i;
    const T m1r = z0r + radix5C1 * t5r, m1i = z0i + radix5C1 * t5i;
    const T m2r = radix5C2 * (t1r - t2r), m2i = radix5C2 * (t1i - t2i);
    // m3 = i c3 (t3 + t4)
    const T m3r = -(radix5C3 * (t3i + t4i)), m3i = radix5C3 * (t3r + t4r);
    // s3 = m3 - i c4 t4, s5 = m3 + i c5 t3
    const T s3r = m3r + radix5C4 * t4i, s3i = m3i - radix5C4 * t4r;
    const T s5r = m3r - radix5C5 * t3i, s5i = m3i + radix5C5 * t3r;
    const T s2r = m1r + m2r, s2i = m1i + m2i;
    const T s4r = m1r - m2r, s4i = m1i - m2i;
    zr[0] = z0r;
    zi[0] = z0i;
    zr[1] = s2r + s3r;
    zi[1] = s2i + s3i;
    zr[2] = s4r + s5r;
    zi[2] = s4i + s5i;
    zr[3] = s4r - s5r;
    zi[3] = s4i - s5i;
    zr[4] = s2r - s3r;
    zi[4] = s2i - s3i;
}

// Two radix-4 butterflies on the even and odd points, the odd ones turned by
// the eighth roots h (1 - i), -i and h (-1 - i).
template <class T>
[[gnu::always_inline]] inline void butterfly8(T* zr, T* zi)
{
    T ar[4] = {zr[0], zr[2], zr[4], zr[6]}, ai[4] = {zi[0], zi[2], zi[4], zi[6]};
    T br[4] = {zr[1], zr[3], zr[5], zr[7]}, bi[4] = {zi[1], zi[3], zi[5], zi[7]};
    butterfly4<T>(ar, ai);
    butterfly4<T>(br, bi);
    const T b1r = radix8H * (br[1] + bi[1]), b1i = radix8H * (bi[1] - br[1]);
    const T b2r = bi[2], b2i = -br[2];
    const T b3r = radix8H * (bi[3] - br[3]), b3i = -(radix8H * (br[3] + bi[3]));
    br[1] = b1r;
    bi[1] = b1i;
    br[2] = b2r;
    bi[2] = b2i;
    br[3] = b3r;
    bi[3] = b3i;
    for (int k = 0; k < 4; ++k) {
        zr[k] = ar[k] + br[k];
        zi[k] = ai[k] + bi[k];
        zr[k + 4] = ar[k] - br[k];
        zi[k + 4] = ai[k] - bi[k];
    }
}

// Two radix-5 butterflies on (z0, z2, z4, z6, z8) and (z5, z7, z9, z1, z3):
// 10 = 2 x 5 with coprime factors needs no twiddles.
template <class T>
[[gnu::always_inline]] inline void butterfly10(T* zr, T* zi)
{
    T ar[5] = {zr[0], zr[2], zr[4], zr[6], zr[8]}, ai[5] = {zi[0], zi[2], zi[4], zi[6], zi[8]};
    T br[5] = {zr[5], zr[7], zr[9], zr[1], zr[3]}, bi[5] = {zi[5], zi[7], zi[9], zi[1], zi[3]};
    butterfly5<T>(ar, ai);
    butterfly5<T>(br, bi);
    for (int k = 0; k < 10; ++k) {
        const int q = k % 5;
        if (k % 2 == 0) {
            zr[k] = ar[q] + br[q];
            zi[k] = ai[q] + bi[q];
        } else {
            zr[k] = ar[q] - br[q];
            zi[k] = ai[q] - bi[q];
        }
    }
}

} // namespace
