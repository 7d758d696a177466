#pragma once
// The grid's records as validation reads them, and validation's findings
// written back into them.

#include "grid/thumbnail.h"
#include "validation/codefacts.h"

#include <QColor>
#include <QString>

#include <vector>

class QrCodeHdl;
class ThumbnailHdl;
struct EditSubject;

static_assert(CodeUnchecked == CodeState::Unchecked && CodeKnown == CodeState::Known &&
              CodeUnknown == CodeState::Unknown);

CodeFacts FactsOf(const Thumbnail& t);
std::vector<CodeFacts> FactsOf(const std::vector<ThumbnailPtr>& thumbs);
// Rewrites the thumbnail's validation fields from the records hdl holds.
void QualifyThumbnail(const QrCodeHdl& hdl, Thumbnail& t);
// Headline and band colour of t within the current run of cards (an image
// that can't be read has a headline of its own).
void BuildHeadline(QrCodeHdl& hdl, const ThumbnailPtr& t, bool continuing, QString& headline, QColor& colour);
// What the code dialog works on for the grid of hdl (none without a grid).
EditSubject EditSubjectOf(ThumbnailHdl* hdl);
