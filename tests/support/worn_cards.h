#pragma once
// Shots of cards as school and event days bring them beyond bent paper and
// grain: a card turned far away from the camera, a card in shadow before a
// bright window, a card in a glossy sleeve, a faded or banded inkjet print,
// the colour cast of tungsten or fluorescent light; each alone or with
// another of them or of the conditions of the rough shoots (out of focus, a
// glossy spot, a curve, a wave, grain). Photos without a card carry
// gingham, window grids, chessboards, crosswords, text, tiled floors and
// knits under the same light. Free of the test framework.

#include "support/imaging_fixtures.h"

namespace ImagingFixtures {

enum WornCondition : int {
  kNoWear = 0,
  kSteep,      // turned 60-69 degrees away: foreshortened to 0.37-0.5, keystoned
  kBacklight,  // the card at 9-20 % of full light before a bright window, with the sensor's noise
  kSleeve,     // a glossy sleeve: a pale veil over the card and a thin bright streak across the symbol
  kFaded,      // faded inkjet: dark modules 47-60 % grey
  kBanded,     // banded inkjet: light lines across the modules, every module or so
  kCast,       // tungsten or fluorescent colour cast
  kDefocus,    // out of focus: 0.3-0.57 module
  kGlare,      // a glossy spot over a finder
  kBow,        // paper bent into a curve
  kWave,       // paper bent into a wave
  kGrain,      // high-ISO grain at a low JPEG quality
};
// The conditions of these shots' own (kSteep .. kCast), and all of them.
inline constexpr int kWornOwnConditions = 6;
inline constexpr int kWornConditions = 11;

// A shot drawn from seed at 12, 24 or 45 MP, stored with EXIF 1, 3, 6 or 8:
// condition and second (0: none) say what makes it hard. code empty: a
// photo without a card.
ShotSpec WornShotSpec(unsigned seed, const QString& code, int condition, int second = 0);

}  // namespace ImagingFixtures
