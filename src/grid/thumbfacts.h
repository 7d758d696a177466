#pragma once
// The grid's records as validation reads them, and what validation finds of
// them (which the grid model writes).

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
std::vector<CodeFacts> FactsOf(const std::vector<ConstThumbnailPtr>& thumbs);
std::vector<CodeFacts> FactsOf(const std::vector<ThumbnailPtr>& thumbs);
// What the records hdl holds say of t's code (for the grid model to write).
CodeFacts QualifiedFacts(const QrCodeHdl& hdl, const Thumbnail& t);
std::vector<CodeFacts> QualifiedFacts(const QrCodeHdl& hdl, const std::vector<ConstThumbnailPtr>& thumbs);
// Rewrites the validation fields of a record not yet handed to a grid model.
void QualifyThumbnail(const QrCodeHdl& hdl, Thumbnail& t);
// Writes f's code, state, customer and gallery into t (the grid model does so
// for its records).
void WriteFacts(Thumbnail& t, const CodeFacts& f);
// Headline and band colour of t within the current run of cards (an image
// that can't be read has a headline of its own).
void BuildHeadline(QrCodeHdl& hdl, const ConstThumbnailPtr& t, bool continuing, QString& headline, QColor& colour);
// What the code dialog works on for the grid of hdl (none without a grid).
EditSubject EditSubjectOf(ThumbnailHdl* hdl);
