// Decoding a QR symbol from its modules, some of them unknown: under a
// glossy spot a few modules cannot be told dark or light, and the symbol's
// Reed-Solomon code carries twice as many codewords known to be unknown
// (erasures) as codewords read wrong. The result stands only where every
// block's check holds after correction and the data reads to its end.

#include "imaging/qrsymbols.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace QrSymbols {

namespace {

// ------------------------------------------------------------ GF(256), 0x11D

struct Field {
  std::array<uint8_t, 512> exp{};
  std::array<int, 256> log{};
  Field() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[size_t(i)] = uint8_t(x);
      log[size_t(x)] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[size_t(i)] = exp[size_t(i - 255)];
  }
  uint8_t Mul(uint8_t a, uint8_t b) const {
    return a && b ? exp[size_t(log[a] + log[b])] : uint8_t(0);
  }
  uint8_t Div(uint8_t a, uint8_t b) const {  // b != 0
    return a ? exp[size_t(log[a] + 255 - log[b])] : uint8_t(0);
  }
  uint8_t Pow(int e) const { return exp[size_t(((e % 255) + 255) % 255)]; }
};

const Field& GF() {
  static const Field f;
  return f;
}

// p(x) with p[i] the coefficient of x^i.
uint8_t Eval(const std::vector<uint8_t>& p, uint8_t x) {
  uint8_t r = 0;
  for (size_t i = p.size(); i-- > 0;) r = uint8_t(GF().Mul(r, x) ^ p[i]);
  return r;
}

// Corrects block in place (its first codeword the highest power), with the
// codewords at erased (indexes into block) unknown. False when the block
// cannot be corrected within what its check codewords carry, keeping
// protection codewords to spare against a wrong correction.
bool CorrectBlock(std::vector<uint8_t>& block, int checkWords, const std::vector<int>& erased, int spare) {
  const Field& g = GF();
  const int n = int(block.size());
  // Syndromes S_j = c(alpha^j), j = 0 .. checkWords - 1.
  std::vector<uint8_t> s(size_t(checkWords), 0);
  bool clean = true;
  for (int j = 0; j < checkWords; ++j) {
    uint8_t v = 0;
    for (int i = 0; i < n; ++i) v = uint8_t(g.Mul(v, g.Pow(j)) ^ block[size_t(i)]);
    s[size_t(j)] = v;
    clean = clean && v == 0;
  }
  if (clean) return true;
  const int f = int(erased.size());
  if (f > checkWords - spare) return false;
  // The erasures' locator, Gamma(x) = prod (1 - X x), X = alpha^(n - 1 - index).
  std::vector<uint8_t> lambda{1};
  for (int e : erased) {
    const uint8_t x = g.Pow(n - 1 - e);
    std::vector<uint8_t> next(lambda.size() + 1, 0);
    for (size_t i = 0; i < lambda.size(); ++i) {
      next[i] ^= lambda[i];
      next[i + 1] ^= g.Mul(lambda[i], x);
    }
    lambda.swap(next);
  }
  // Berlekamp-Massey from the erasures' locator on.
  std::vector<uint8_t> b = lambda;
  int l = f;
  for (int r = f + 1; r <= checkWords; ++r) {
    uint8_t delta = 0;
    for (size_t i = 0; i < lambda.size() && int(i) <= r - 1; ++i) delta ^= g.Mul(lambda[i], s[size_t(r - 1 - int(i))]);
    std::vector<uint8_t> xb(b.size() + 1, 0);
    for (size_t i = 0; i < b.size(); ++i) xb[i + 1] = b[i];
    if (delta == 0) {
      b.swap(xb);
      continue;
    }
    std::vector<uint8_t> t(std::max(lambda.size(), xb.size()), 0);
    for (size_t i = 0; i < lambda.size(); ++i) t[i] ^= lambda[i];
    for (size_t i = 0; i < xb.size(); ++i) t[i] ^= g.Mul(delta, xb[i]);
    if (2 * l <= r + f - 1) {
      l = r + f - l;
      b.assign(lambda.size(), 0);
      for (size_t i = 0; i < lambda.size(); ++i) b[i] = g.Div(lambda[i], delta);
    } else {
      b.swap(xb);
    }
    lambda.swap(t);
  }
  while (lambda.size() > 1 && lambda.back() == 0) lambda.pop_back();
  const int degree = int(lambda.size()) - 1;
  const int errors = degree - f;
  if (errors < 0 || 2 * errors + f > checkWords - spare) return false;
  // Where the locator vanishes: the wrong or unknown codewords.
  std::vector<int> at;
  for (int i = 0; i < n; ++i)
    if (Eval(lambda, g.Pow(-(n - 1 - i))) == 0) at.push_back(i);
  if (int(at.size()) != degree) return false;
  // Omega = S Lambda mod x^checkWords; values by Forney.
  std::vector<uint8_t> omega(size_t(checkWords), 0);
  for (int i = 0; i < checkWords; ++i)
    for (size_t j = 0; j < lambda.size() && int(j) <= i; ++j) omega[size_t(i)] ^= g.Mul(s[size_t(i) - j], lambda[j]);
  std::vector<uint8_t> derivative;  // odd powers survive in characteristic 2
  for (size_t i = 1; i < lambda.size(); ++i) derivative.push_back(i % 2 ? lambda[i] : uint8_t(0));
  for (int i : at) {
    const uint8_t x = g.Pow(n - 1 - i), xInverse = g.Pow(-(n - 1 - i));
    const uint8_t denominator = Eval(derivative, xInverse);
    if (denominator == 0) return false;
    block[size_t(i)] ^= g.Mul(x, g.Div(Eval(omega, xInverse), denominator));
  }
  for (int j = 0; j < checkWords; ++j) {
    uint8_t v = 0;
    for (int i = 0; i < n; ++i) v = uint8_t(g.Mul(v, g.Pow(j)) ^ block[size_t(i)]);
    if (v != 0) return false;
  }
  return true;
}

// ------------------------------------------------------------ the symbol's layout

// Blocks of versions 1 to 6 for each level (L, M, Q, H): check codewords a
// block, then blocks and data codewords of the two groups.
struct Blocks {
  int check, count1, data1, count2, data2;
};
constexpr Blocks kBlocks[6][4] = {
    {{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}},
    {{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}},
    {{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}},
    {{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}},
    {{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}},
    {{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}},
};
// Corrects block as CorrectBlock does, with its least certain codewords
// (by sure, one value a codeword) taken as unknown too, as few as it takes.
// Only a codeword far less certain than the block's middle one is in doubt:
// taking a codeword read as clearly as the rest as unknown is a guess.
bool CorrectDoubtful(std::vector<uint8_t>& block, int checkWords, const std::vector<int>& erased,
                     const std::vector<double>& sure, int spare) {
  std::vector<double> sorted = sure;
  std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
  const double doubt = sorted[sorted.size() / 2] / 2;
  std::vector<int> order;
  for (int i = 0; i < int(block.size()); ++i)
    if (sure[size_t(i)] < doubt && std::find(erased.begin(), erased.end(), i) == erased.end()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sure[size_t(a)] < sure[size_t(b)]; });
  std::vector<int> more = erased;
  for (size_t extra = 0; extra < order.size() && int(more.size()) < checkWords - spare; ++extra) {
    more.push_back(order[extra]);
    std::vector<uint8_t> trial = block;
    if (CorrectBlock(trial, checkWords, more, spare)) {
      block.swap(trial);
      return true;
    }
  }
  return false;
}

// Check codewords that only guard against a wrong correction (versions 1 to 3).
int Spare(int version, int level) {
  static constexpr int kSpare[3][4] = {{3, 2, 1, 1}, {2, 0, 0, 0}, {1, 0, 0, 0}};
  return version <= 3 ? kSpare[version - 1][level] : 0;
}

bool IsFunction(int column, int row, int n, int version) {
  if ((column < 9 && row < 9) || (column >= n - 8 && row < 9) || (column < 9 && row >= n - 8)) return true;
  if (column == 6 || row == 6) return true;
  if (version >= 2) {
    const int a = n - 7;  // the one alignment pattern's middle
    if (std::abs(column - a) <= 2 && std::abs(row - a) <= 2) return true;
  }
  return false;
}

bool Masked(int mask, int row, int column) {
  switch (mask) {
    case 0: return (row + column) % 2 == 0;
    case 1: return row % 2 == 0;
    case 2: return column % 3 == 0;
    case 3: return (row + column) % 3 == 0;
    case 4: return (row / 2 + column / 3) % 2 == 0;
    case 5: return (row * column) % 2 + (row * column) % 3 == 0;
    case 6: return ((row * column) % 2 + (row * column) % 3) % 2 == 0;
    default: return ((row + column) % 2 + (row * column) % 3) % 2 == 0;
  }
}

// The format word (level and mask) nearest to the known bits of both
// copies; -1 when more than three of them disagree with every word.
int ReadFormat(const std::vector<uint8_t>& dark, const std::vector<uint8_t>& unknown, int n) {
  const auto copies = FormatCopies(n);
  int best = -1, bestDistance = 99, known = 0;
  for (int data = 0; data < 32; ++data) {
    const int word = FormatWords()[size_t(data)];
    int distance = 0;
    known = 0;
    for (const auto& copy : copies)
      for (size_t k = 0; k < copy.size(); ++k) {
        const size_t i = size_t(copy[k].second) * size_t(n) + size_t(copy[k].first);
        if (unknown[i]) continue;
        ++known;
        distance += ((word >> (14 - int(k))) & 1) != dark[i];
      }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = data;
    }
  }
  // Half the known bits at least, and few of them wrong.
  return known >= 15 && bestDistance <= 3 + (known - 15) / 5 ? best : -1;
}

// The data codewords' bits as text: numeric, alphanumeric and byte segments
// (an ECI designator is passed over). Empty when anything else comes, or the
// text is neither printable ASCII nor UTF-8.
QString Text(const std::vector<uint8_t>& data, int version) {
  size_t bit = 0;
  const size_t bits = data.size() * 8;
  auto take = [&](int count) -> int {
    if (bit + size_t(count) > bits) return -1;
    int v = 0;
    for (int i = 0; i < count; ++i, ++bit) v = (v << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1);
    return v;
  };
  static const char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  const bool small = version <= 9;
  QByteArray out;
  while (bits - bit >= 4) {
    const int mode = take(4);
    if (mode == 0) break;
    if (mode == 7) {  // ECI: its designator, one byte here
      if (take(8) < 0) return {};
      continue;
    }
    if (mode == 1) {
      int count = take(small ? 10 : 12);
      if (count < 0) return {};
      for (; count >= 3; count -= 3) {
        const int v = take(10);
        if (v < 0 || v > 999) return {};
        out += QByteArray::number(v).rightJustified(3, '0');
      }
      if (count > 0) {
        const int v = take(count == 2 ? 7 : 4);
        if (v < 0 || v >= (count == 2 ? 100 : 10)) return {};
        out += QByteArray::number(v).rightJustified(count, '0');
      }
    } else if (mode == 2) {
      int count = take(small ? 9 : 11);
      if (count < 0) return {};
      for (; count >= 2; count -= 2) {
        const int v = take(11);
        if (v < 0 || v >= 45 * 45) return {};
        out += kAlnum[v / 45];
        out += kAlnum[v % 45];
      }
      if (count == 1) {
        const int v = take(6);
        if (v < 0 || v >= 45) return {};
        out += kAlnum[v];
      }
    } else if (mode == 4) {
      const int count = take(small ? 8 : 16);
      if (count < 0) return {};
      for (int i = 0; i < count; ++i) {
        const int v = take(8);
        if (v < 0) return {};
        out += char(v);
      }
    } else {
      return {};  // Kanji, structured append, FNC1: no card of ours
    }
  }
  if (out.isEmpty()) return {};
  bool ascii = true;
  for (const char c : out) ascii = ascii && uchar(c) >= 0x20 && uchar(c) < 0x7F;
  if (ascii) return QString::fromLatin1(out);
  const QString text = QString::fromUtf8(out);
  return text.toUtf8() == out && !text.contains(QChar::ReplacementCharacter) ? text : QString();
}

}  // namespace

QString DecodeModules(const std::vector<uint8_t>& dark, const std::vector<uint8_t>& unknown, int n,
                      const std::vector<double>* certainty) {
  const int version = (n - 17) / 4;
  if (n < 21 || (n - 17) % 4 != 0 || version > 6 || dark.size() != size_t(n) * size_t(n) || unknown.size() != dark.size())
    return {};
  if (certainty && certainty->size() != dark.size()) certainty = nullptr;
  const int format = ReadFormat(dark, unknown, n);
  if (format < 0) return {};
  static constexpr int kLevelOfBits[4] = {1, 0, 3, 2};  // 00 M, 01 L, 10 H, 11 Q as L, M, Q, H
  const int level = kLevelOfBits[format >> 3];
  const int mask = format & 7;
  // The codewords in placement order, and which of them hold an unknown module.
  std::vector<uint8_t> words;
  std::vector<uint8_t> wordUnknown;
  std::vector<double> wordCertainty;  // its least certain module's
  int bitCount = 0;
  uint8_t current = 0;
  bool currentUnknown = false;
  double currentCertainty = 1e9;
  bool upward = true;
  for (int right = n - 1; right > 0; right -= 2) {
    if (right == 6) right = 5;
    for (int step = 0; step < n; ++step) {
      const int row = upward ? n - 1 - step : step;
      for (int column : {right, right - 1}) {
        if (IsFunction(column, row, n, version)) continue;
        const size_t i = size_t(row) * size_t(n) + size_t(column);
        const bool bit = (dark[i] != 0) != Masked(mask, row, column);
        current = uint8_t((current << 1) | (bit ? 1 : 0));
        currentUnknown = currentUnknown || unknown[i];
        if (certainty) currentCertainty = std::min(currentCertainty, (*certainty)[i]);
        if (++bitCount == 8) {
          words.push_back(current);
          wordUnknown.push_back(currentUnknown ? 1 : 0);
          wordCertainty.push_back(currentCertainty);
          bitCount = 0;
          current = 0;
          currentUnknown = false;
          currentCertainty = 1e9;
        }
      }
    }
    upward = !upward;
  }
  const Blocks& b = kBlocks[version - 1][level];
  const int blockCount = b.count1 + b.count2;
  const int total = b.count1 * (b.data1 + b.check) + b.count2 * (b.data2 + b.check);
  if (int(words.size()) < total) return {};
  // Undo the interleaving: data codewords round the blocks, then check codewords.
  std::vector<std::vector<uint8_t>> blocks(static_cast<size_t>(blockCount));
  std::vector<std::vector<int>> erased(static_cast<size_t>(blockCount));
  std::vector<std::vector<double>> sure(static_cast<size_t>(blockCount));
  std::vector<int> dataOf(static_cast<size_t>(blockCount));
  for (int k = 0; k < blockCount; ++k) dataOf[size_t(k)] = k < b.count1 ? b.data1 : b.data2;
  size_t next = 0;
  auto place = [&](int k) {
    if (wordUnknown[next]) erased[size_t(k)].push_back(int(blocks[size_t(k)].size()));
    sure[size_t(k)].push_back(wordUnknown[next] ? 1e9 : wordCertainty[next]);
    blocks[size_t(k)].push_back(words[next++]);
  };
  for (int i = 0; i < std::max(b.data1, b.data2); ++i)
    for (int k = 0; k < blockCount; ++k)
      if (i < dataOf[size_t(k)]) place(k);
  for (int i = 0; i < b.check; ++i)
    for (int k = 0; k < blockCount; ++k) place(k);
  std::vector<uint8_t> data;
  const int spare = Spare(version, level);
  for (int k = 0; k < blockCount; ++k) {
    std::vector<uint8_t> corrected = blocks[size_t(k)];  // a failed correction leaves it changed
    if (CorrectBlock(corrected, b.check, erased[size_t(k)], spare)) blocks[size_t(k)].swap(corrected);
    else if (!certainty ||
             !CorrectDoubtful(blocks[size_t(k)], b.check, erased[size_t(k)], sure[size_t(k)], std::max(spare + 2, 3)))
      return {};
    data.insert(data.end(), blocks[size_t(k)].begin(), blocks[size_t(k)].begin() + dataOf[size_t(k)]);
  }
  return Text(data, version);
}

}  // namespace QrSymbols
