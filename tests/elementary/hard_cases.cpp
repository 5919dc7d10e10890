#include "tests/elementary/hard_cases.h"

namespace hard_cases {

// From scripts/elementary-campaign: the arguments whose results came closest
// to a midpoint between two doubles (a few 10^-9 of an ulp for most), then
// cases of their own: the double nearest a multiple of pi/2 for the
// trigonometric functions, 1 - 2^-52 for log (its logarithm lies 2^-54.6 ulp
// beyond a midpoint), and for hypot Pythagorean triples whose hypotenuse is
// an odd 54-bit integer, a tie.
const std::vector<double> exp = {0x1.bfb491068712p+4, -0x1.dbc76fdcfe19p+6, -0x1.2c906cdd0c5ep+0,
                                 0x1.7632c7a971bfp+1, 0x1.e19aac5f0291p+7};
const std::vector<double> exp10 = {0x1.1aaa487a3945ap+3, -0x1.44a3476e7504p+4, -0x1.4f0eb50ef9f4ap+2,
                                   0x1.48a1c7eae603ep+7, 0x1.337bedcfd4998p-24};
const std::vector<double> log = {0x1.ffffffffffffep-1};
const std::vector<double> log10 = {0x1.1404216b24348p+17, 0x1.54c39a3f8865dp-80, 0x0.0000000076ea4p-1022,
                                   0x1.eb532f46c27p-802, 0x1.d2bbfec085414p-1};
const std::vector<double> sin = {0x1.3b02db978ee18p+0, 0x1.076fbb250b24ap+3, 0x1.0da3f56e347e2p+196,
                                 -0x1.255586e7fae3ap+3, -0x1.f28f52c3af9e1p+976, 0x1.6ac5b262ca1ffp+849};
const std::vector<double> cos = {-0x1.658659ae81d6p-2, -0x1.d6d61d071a4ep+0, 0x1.3cd8f2dbe684p-1,
                                 0x1.8f875d0d55934p-1, 0x1.764c41cc09deep+213, 0x1.6ac5b262ca1ffp+849};
const std::vector<double> tan = {0x1.a07447bc69958p+507, 0x1.ee7d712678935p+828, 0x1.0bfb846791473p+724,
                                 -0x1.1c8219772fd72p+0, -0x1.95f89c42d8b34p-1, 0x1.6ac5b262ca1ffp+849};
const std::vector<double> atan = {0x1.dea46f1c2e2dfp-1, 0x1.db38149c5ff7ap-1, 0x1.fc5b128383e7fp-1,
                                  0x1.9c653038e72p+1, 0x1.25eba6a8e004p-2};
const std::vector<double> sinh = {-0x1.cc6dd1088a29ap+2, 0x1.4b71b3f63c39dp+6, 0x1.0ffedfc451297p-2,
                                  0x1.15c72bd64ab1ap+3, -0x1.c1fb8ae31d595p+2};
const std::vector<double> cosh = {0x1.4b71b3f63c39dp+6, -0x1.1922854ca628fp-4, 0x1.f2b454b7f31dcp+1,
                                  -0x1.227eac83bd268p+2, 0x1.ea71a60a71004p-4};
const std::vector<Pair> atan2 = {{-0x1.b49934a77d59ep-650, -0x1.b49934a77d5ap-650},
                                 {0x1.3bfa1a17480bap+3, -0x1.e014b0a576f28p+1},
                                 {0x1.4ddfe4f01a456p-1015, 0x0.0083ea0e03e8ep-1022},
                                 {0x1.70e83e5624f01p-583, 0x1.70e83e5624f05p-583}};
const std::vector<Pair> hypot = {{0x1.d2ea462331b28p+52, 0x1.e6ff193f44942p+51},
                                 {0x1.61ca33e0e9a3cp+53, 0x1.0e0bf2f1e8bb8p+49},
                                 {0x1.2b8e0a383f9c4p+53, 0x1.6371ef523aaa9p+52},
                                 {0x1.e60f896d6d040p+51, 0x1.f007d8cd43587p+52},
                                 {0x1.2b8e0a383f9c4p-1000, 0x1.6371ef523aaa9p-1001}};

} // namespace hard_cases
