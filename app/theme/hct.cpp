/*
 * Converts between sRGB and hue, chroma and tone, where hue and chroma come from the CAM16 colour
 * model and tone is L*. Hct::fromArgb goes through linear light and XYZ to cam16FromXyz. On the
 * way back, solveToArgb turns the tone into a luminance, lets linearAtLuminance search for the
 * CAM16 lightness that reaches it, and lowers the chroma if the colour does not fit into sRGB.
 * Both directions share the fixed ViewingConditions, and linear values are scaled so that white
 * has luminance 100, not 1.
 */
#include "theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

Vec3 mul(const Mat3 &m, const Vec3 &v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The middle row holds the luminance weights; they sum to 1, so white at 100 per channel has
// luminance 100.
constexpr Mat3 kSrgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToSrgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                           {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                           {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
constexpr Mat3 kXyzToCam16Rgb{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 kCam16RgbToXyz{{{1.8620678, -1.0112547, 0.14918678},
                               {0.38752654, 0.62144744, -0.00897398},
                               {-0.01584150, -0.03412294, 1.0499644}}};
constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

// Below 216/24389, where L* is 8, a straight line replaces the cube root; labInvF switches at the
// same point, so the two invert each other.
double labF(double t) {
  constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvF(double ft) {
  constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  const double ft3 = ft * ft * ft;
  return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

// sRGB component (0..255) to linear light (0..100).
double linearized(int component) {
  const double n = component / 255.0;
  return 100 * (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4));
}

// Rounds to the nearest step and clamps, which absorbs the small overshoot inGamut lets through.
int delinearized(double linear) {
  const double n = linear / 100;
  const double v = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
  return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
}

double sanitizeDegrees(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360 : d;
}

double signum(double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

// The standard viewing conditions: D65 white, an adapting luminance of a mid-grey under
// 200 lux, an average surround and a background of L* 50.
struct ViewingConditions {
  double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
  Vec3 rgbD;

  static const ViewingConditions &standard() {
    static const ViewingConditions vc = make();
    return vc;
  }

  static ViewingConditions make() {
    ViewingConditions vc{};
    const double adaptingLuminance = 200.0 / kPi * color_math::yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0, surround = 2.0;
    const Vec3 rgbW = mul(kXyzToCam16Rgb, kWhitePointD65);
    const double f = 0.8 + surround / 10.0;
    vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    vc.nc = f;
    // Adaptation to white is partial: a d of 1 would scale the white to 100 in each channel, a d
    // of 0 would leave it as it is; here d is about 0.85.
    for (int i = 0; i < 3; ++i) vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k, k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.n = color_math::yFromLstar(backgroundLstar) / kWhitePointD65[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
      const double af = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
      rgbA[i] = 400.0 * af / (af + 27.13);
    }
    // The achromatic response of white, computed like ac in cam16FromXyz, so that white comes out
    // with a lightness of 100.
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    vc.fLRoot = std::pow(vc.fl, 0.25);
    return vc;
  }
};

struct Cam16 {
  double hue, chroma, j;
};

Cam16 cam16FromXyz(const Vec3 &xyz) {
  const auto &vc = ViewingConditions::standard();
  const Vec3 rgbC = mul(kXyzToCam16Rgb, xyz);
  Vec3 rgbA;
  for (int i = 0; i < 3; ++i) {
    // A channel can be negative here, and pow of a negative base with a fractional exponent is
    // NaN, so the magnitude is compressed and the sign put back.
    const double dd = vc.rgbD[i] * rgbC[i];
    const double af = std::pow(vc.fl * std::abs(dd) / 100.0, 0.42);
    rgbA[i] = signum(dd) * 400.0 * af / (af + 27.13);
  }
  const double a = (11.0 * rgbA[0] + -12.0 * rgbA[1] + rgbA[2]) / 11.0;
  const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
  const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
  const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
  const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  const double huePrime = hue < 20.14 ? hue + 360 : hue;
  const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  // The 0.305 keeps the divisor above zero for black, which ends with hue, chroma and lightness 0.
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  return {hue, alpha * std::sqrt(j / 100.0), j};
}

// Linear sRGB (0..100 per channel, unclamped) of a CAM16 colour.
Vec3 linearRgbFromJch(double j, double chroma, double hue) {
  const auto &vc = ViewingConditions::standard();
  // A lightness of 0 would divide by zero here. An alpha of 0 makes t, gamma, a and b 0 too,
  // leaving a neutral colour.
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double hRad = hue * kPi / 180.0;
  const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
  const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double p2 = ac / vc.nbb;
  const double hSin = std::sin(hRad), hCos = std::cos(hRad);
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
  const double a = gamma * hCos, b = gamma * hSin;
  const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                  (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  Vec3 rgbF;
  for (int i = 0; i < 3; ++i) {
    // Undoes 400 * af / (af + 27.13), which stays below 400. A larger value would turn the
    // quotient negative, and max keeps that from pow.
    const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
    rgbF[i] = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
  }
  return mul(kXyzToSrgb, mul(kCam16RgbToXyz, rgbF));
}

QRgb argbFromLinear(const Vec3 &linear) {
  return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

double yOfLinear(const Vec3 &linear) {
  return kSrgbToXyz[1][0] * linear[0] + kSrgbToXyz[1][1] * linear[1] + kSrgbToXyz[1][2] * linear[2];
}

bool inGamut(const Vec3 &linear) {
  // Rounding can push white slightly past 100 or an empty channel slightly below 0; without the
  // tolerance such colours would count as out of gamut.
  constexpr double eps = 1e-7;
  return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -eps && c <= 100.0 + eps; });
}

// The CAM16 lightness at which the colour of this hue and chroma has relative luminance y.
// Luminance grows with lightness at a fixed hue and chroma, so a bisection finds it.
Vec3 linearAtLuminance(double hue, double chroma, double y) {
  // The search starts beyond white's lightness of 100; 38 halvings bring the range of 150 under
  // 1e-9, well before the cap of 64. The result is the linear RGB at the last midpoint.
  double low = 0.0, high = 150.0;
  Vec3 best{};
  for (int i = 0; i < 64; ++i) {
    const double mid = (low + high) / 2;
    best = linearRgbFromJch(mid, chroma, hue);
    if (yOfLinear(best) < y)
      low = mid;
    else
      high = mid;
    if (high - low < 1e-9) break;
  }
  return best;
}

}  // namespace

namespace color_math {

double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

double lstarFromArgb(QRgb argb) {
  const double y = kSrgbToXyz[1][0] * linearized(qRed(argb)) + kSrgbToXyz[1][1] * linearized(qGreen(argb)) +
                   kSrgbToXyz[1][2] * linearized(qBlue(argb));
  return lstarFromY(y);
}

}  // namespace color_math

Hct Hct::fromArgb(QRgb argb) {
  const Vec3 xyz = mul(kSrgbToXyz, Vec3{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))});
  const Cam16 cam = cam16FromXyz(xyz);
  // Tone is L* rather than cam.j, because L* depends on luminance alone and solveToArgb can invert
  // it directly.
  return {cam.hue, cam.chroma, color_math::lstarFromArgb(argb)};
}

QRgb Hct::solveToArgb(double hue, double chroma, double tone) {
  // Black, white and greys have no hue to solve for. Tone 50 with chroma 0 gives a luminance of
  // about 18.4 and the grey 119.
  if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) {
    const int grey = delinearized(color_math::yFromLstar(std::clamp(tone, 0.0, 100.0)));
    return qRgb(grey, grey, grey);
  }
  hue = sanitizeDegrees(hue);
  const double y = color_math::yFromLstar(tone);
  Vec3 linear = linearAtLuminance(hue, chroma, y);
  if (inGamut(linear)) return argbFromLinear(linear);
  // Out of gamut: the most colourful in-gamut colour of this hue on the same luminance plane.
  double low = 0.0, high = chroma;
  // The grey of this tone is the fallback if no tried chroma fits.
  Vec3 best = linearAtLuminance(hue, 0.0, y);
  for (int i = 0; i < 48 && high - low > 1e-6; ++i) {
    const double mid = (low + high) / 2;
    linear = linearAtLuminance(hue, mid, y);
    // A fitting chroma raises the lower bound and a failing one drops the upper, so chroma is
    // given up while hue and tone hold. From a chroma of 84 the range falls under 1e-6 after 27
    // halvings.
    if (inGamut(linear)) {
      best = linear;
      low = mid;
    } else {
      high = mid;
    }
  }
  return argbFromLinear(best);
}
