// Hue, chroma and tone: the perceptual colour space the colour schemes are generated in.
// Hue and chroma come from CAM16 under the standard viewing conditions, tone is CIE L*.
#pragma once

#include <QRgb>

struct Hct {
  double hue = 0;     // degrees, [0, 360)
  double chroma = 0;  // CAM16 chroma
  double tone = 0;    // L*, [0, 100]

  static Hct fromArgb(QRgb argb);
  // The sRGB colour of the given hue and tone whose chroma is the given one, or the highest
  // chroma the sRGB gamut allows at that hue and tone when the given one is out of reach.
  static QRgb solveToArgb(double hue, double chroma, double tone);
};

namespace color_math {
double lstarFromY(double y);  // y in [0, 100]
double yFromLstar(double lstar);
double lstarFromArgb(QRgb argb);
}  // namespace color_math
