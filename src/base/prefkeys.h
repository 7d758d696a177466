/*
 * Names the entries of the preferences dictionary, so that code refers to a constant and not to a
 * loose string. The same strings are the keys under which settings are read from and written to
 * the preferences file. Changing one therefore orphans the value a user has already stored: it
 * stays under the old key, and the new key starts from its default. Keys are converted with
 * fromLatin1, so they must stay within Latin-1.
 */
#pragma once
// Every preference key, spelled once. The defaults of a first start stand in
// sysprefshdl.cpp, in the order they are stored.

namespace PrefKey {
inline constexpr char kColSpace[] = "col_space";
inline constexpr char kRowSpace[] = "row_space";
inline constexpr char kHeadlineHeight[] = "headline_height";
inline constexpr char kThumbImagePadding[] = "thumb_image_padding";
inline constexpr char kThumbSize[] = "thumb_size";
inline constexpr char kSfontSize[] = "sfont_size";
inline constexpr char kSmallSfontSize[] = "small_sfont_size";
inline constexpr char kFnameMaxLetters[] = "fname_max_letters";
inline constexpr char kGalvoraUrl[] = "galvora_url";
inline constexpr char kLicense[] = "license";
inline constexpr char kKeltcode[] = "keltcode";
// ReadPrefs rewrites a stored "30" to "300" under this key, so a timeout of exactly 30 does not
// survive the next start.
inline constexpr char kTimeout[] = "timeout";
inline constexpr char kW1X[] = "w1_x";
inline constexpr char kW1Y[] = "w1_y";
inline constexpr char kW1W[] = "w1_w";
inline constexpr char kW1H[] = "w1_h";
inline constexpr char kZwX[] = "zw_x";
inline constexpr char kZwY[] = "zw_y";
inline constexpr char kZwW[] = "zw_w";
inline constexpr char kZwH[] = "zw_h";
inline constexpr char kMruInPath[] = "mruInPath";
inline constexpr char kMruOutPath[] = "mruOutPath";
inline constexpr char kMruHotPath[] = "mruHotPath";
inline constexpr char kPrintHeading[] = "print_heading";
inline constexpr char kPrintLogo[] = "print_logo";
inline constexpr char kPrintAdr[] = "print_adr";
inline constexpr char kPrintWelcome[] = "print_welcome";
inline constexpr char kPrintEvent[] = "print_event";
inline constexpr char kPassOffset[] = "pass_offset";
inline constexpr char kLogging[] = "logging";
inline constexpr char kPrintBcWelcome[] = "print_bc_welcome";
inline constexpr char kPrintBcShop[] = "print_bc_shop";
inline constexpr char kPrintBusinessCards[] = "print_business_cards";
inline constexpr char kPrintBcWithFrames[] = "print_bc_with_frames";
inline constexpr char kPrintOnlyCodes[] = "print_only_codes";

// The four bounds a window keeps: left, top, width, height.
struct BoundKeys {
  const char* x;
  const char* y;
  const char* w;
  const char* h;
};
// The initializers go by position and all have the same type, so a swapped pair would compile and
// mix up the bounds; keep them in the order x, y, w, h.
inline constexpr BoundKeys kMainWindowBounds{kW1X, kW1Y, kW1W, kW1H};
inline constexpr BoundKeys kEnlargedViewBounds{kZwX, kZwY, kZwW, kZwH};
}  // namespace PrefKey
