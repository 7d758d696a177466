#pragma once
// What validation knows of one image: its code, whether the code is known to
// the gallery server, and the customer and gallery it belongs to. The grid
// hands its records over in this form and takes the findings back.

#include <QString>

#include <cstdint>
#include <vector>

// The states of a code; the grid's records keep the same numbers.
namespace CodeState {
inline constexpr int32_t Unchecked = 0;
inline constexpr int32_t Known = 1;
inline constexpr int32_t Unknown = 2;
}  // namespace CodeState

struct CodeFacts {
  QString caption;          // the file name as shown
  QString code;             // empty = an ordinary photograph
  bool unreadCard = false;  // a card whose code no read could decode
  int32_t known = CodeState::Unchecked;
  QString custNo;
  QString custLastName;
  QString galNo;
  QString galPassword;  // empty for a customer's group gallery

  // Back to "not validated", the code included.
  void Clear() {
    const QString keepCaption = caption;
    const bool keepUnread = unreadCard;
    *this = CodeFacts();
    caption = keepCaption;
    unreadCard = keepUnread;
  }
};

// One piece of the validation report in its style ("head", "subhead",
// "normal", "small", "gray").
struct ReportLine {
  QString text;
  QString style;
  bool operator==(const ReportLine& o) const { return text == o.text && style == o.style; }
};

// The validation report as data: the heading tells whether a gallery server
// was configured; the windows render the lines.
struct ValidationReport {
  bool withServer = false;
  std::vector<ReportLine> lines;
  void Add(const QString& text, const QString& style) { lines.push_back({text, style}); }
};
