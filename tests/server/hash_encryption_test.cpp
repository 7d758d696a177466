/*
 * Tests Hash_encryption from the single block upwards: bare Blowfish blocks, chaining, the framing
 * of a short last block, refused input, and the nonce, salt and connect hash built on top.
 * Expected texts are put together by hand from _encrypt and _StrXOr8, then compared with the
 * Base64 text that encrypt returns. Tests whose result depends on random draws install a
 * ScopedScriptedRandom first, so that the leading draws are known; once the script is used up,
 * system values follow.
 */
#include "server/gvprotocolsettings.h"
#include "server/hash_encryption.h"

#include "scriptedrandom.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }
const QByteArray kIv = QByteArrayLiteral("iv4tests");

struct BlockVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

}  // namespace

TEST(BlowfishBlock, MatchesThePublishedVectors) {
  // Eric Young's vectors, including keys of every length from one byte up.
  const BlockVector vectors[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
      {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
      {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
      {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
      {"F0E1D2C3B4", "FEDCBA9876543210", "B39E44481BDB1E6E"},
      {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
      {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
       "05044B62FA52D080"},
  };
  // _encrypt and _decrypt handle one bare block. The vectors match although kIv is not zero, so
  // the chaining vector must stay out of these two calls.
  for (const auto& v : vectors) {
    Hash_encryption c(Hex(v.key), kIv);
    // toHex gives lower-case digits, hence toUpper before comparing with the table.
    EXPECT_EQ(c._encrypt(Hex(v.plain)).toHex().toUpper(), QByteArray(v.cipher)) << v.key;
    EXPECT_EQ(c._decrypt(Hex(v.cipher)).toHex().toUpper(), QByteArray(v.plain)) << v.key;
  }
}

TEST(HashEncryption, ChainsBlocksLikeThePublishedCbcVector) {
  Hash_encryption c(QByteArrayLiteral("k"), kIv);
  // Reinit replaces both the key "k" and the vector given to the constructor, so nothing of the
  // first keying may show in the result.
  c.Reinit(Hex("0123456789ABCDEFF0E1D2C3B4A59687"), Hex("FEDCBA9876543210"));
  // 32 bytes, so four whole blocks and no padding. The last block ends in four zero bytes, and
  // decrypt has to give them back: only zeros at the front of a block are dropped.
  const QByteArray plain =
      Hex("37363534333231204E6F77206973207468652074696D6520666F722000000000");
  const QByteArray cipher =
      Hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
  EXPECT_EQ(c.encrypt(plain), QString::fromLatin1(cipher.toBase64()));
  EXPECT_EQ(c.decrypt(QString::fromLatin1(cipher.toBase64())), plain);
}

TEST(HashEncryption, FramesShortAndFullBlocks) {
  Hash_encryption c(QByteArrayLiteral("0123456789abcdef"), kIv);
  EXPECT_EQ(c.encrypt(QByteArray()), QString());
  EXPECT_EQ(c.decrypt(QString()), QByteArray());

  const QByteArray eight = QByteArrayLiteral("ABCDEFGH");
  // Eight bytes stay one block, and 8 cipher bytes make 12 Base64 characters.
  EXPECT_EQ(c.encrypt(eight).size(), 12);
  // The first block is XORed with the vector before it is enciphered.
  EXPECT_EQ(c.encrypt(eight), QString::fromLatin1(c._encrypt(Hash_encryption::_StrXOr8(eight, kIv)).toBase64()));

  // The ninth byte travels as a block of seven zero bytes and that byte.
  const QByteArray nine = QByteArrayLiteral("ABCDEFGHI");
  const QByteArray c1 = c._encrypt(Hash_encryption::_StrXOr8(eight, kIv));
  const QByteArray c2 =
      c._encrypt(Hash_encryption::_StrXOr8(QByteArray(7, '\0') + QByteArrayLiteral("I"), c1));
  EXPECT_EQ(c.encrypt(nine), QString::fromLatin1((c1 + c2).toBase64()));
  // Two blocks are 16 bytes, which Base64 writes as 24 characters.
  EXPECT_EQ(c.encrypt(nine).size(), 24);

  // A full last block gets no padding block.
  const QByteArray sixteen = QByteArrayLiteral("ABCDEFGHIJKLMNOP");
  // The second block is chained to the cipher of the first. c1 can be used again because both
  // texts begin with the same eight bytes.
  const QByteArray d2 = c._encrypt(Hash_encryption::_StrXOr8(sixteen.mid(8), c1));
  EXPECT_EQ(c.encrypt(sixteen), QString::fromLatin1((c1 + d2).toBase64()));
}

TEST(HashEncryption, RoundTripsTextsWithoutZeroBytesAndDropsLeadingZerosOfABlock) {
  Hash_encryption c(QByteArrayLiteral("some key"), kIv);
  // ü and € take two and three bytes in UTF-8, so some of the prefixes below end inside a
  // character. The round trip must work on bytes and for each length of the last block.
  const QByteArray source = QByteArrayLiteral(R"({"gal_csv":"AB12CD34E|XY98ZW76V","ü":"€"})");
  for (int len = 1; len <= source.size(); ++len) {
    const QByteArray p = source.left(len);
    EXPECT_EQ(c.decrypt(c.encrypt(p)), p) << len;
  }
  // The second block is two zeros and "abcdef". On decryption these zeros look just like the
  // padding of a short block, so they are lost and 14 of the 16 bytes come back.
  const QByteArray withZeros = QByteArrayLiteral("12345678") + QByteArray(2, '\0') + "abcdef";
  EXPECT_EQ(c.decrypt(c.encrypt(withZeros)), QByteArrayLiteral("12345678abcdef"));
}

TEST(HashEncryption, SameKeyAndVectorGiveTheSameTextAndRekeyingRestoresIt) {
  Hash_encryption c(QByteArrayLiteral("first key 16 byt"), kIv);
  const QByteArray p = QByteArrayLiteral(R"({"cust_csv":"1,2,3"})");
  const QString first = c.encrypt(p);
  // Each call starts its chain from the stored vector again and not from the last block of the
  // call before.
  EXPECT_EQ(c.encrypt(p), first);
  c.Reinit(QByteArrayLiteral("other key 16 byt"), kIv);
  EXPECT_NE(c.encrypt(p), first);
  // Same key, other vector: the vector alone must change the text.
  c.Reinit(QByteArrayLiteral("first key 16 byt"), QByteArrayLiteral("otheriv1"));
  EXPECT_NE(c.encrypt(p), first);
  c.Reinit(QByteArrayLiteral("first key 16 byt"), kIv);
  EXPECT_EQ(c.encrypt(p), first);
}

TEST(HashEncryption, RefusesTextThatIsNoCipherText) {
  Hash_encryption c(QByteArrayLiteral("0123456789abcdef"), kIv);
  // Without its ü the last text would decode to the eight bytes ABCDEFGH, so the one foreign
  // character must be enough for a refusal.
  const QString cases[] = {
      QStringLiteral("@@@@"),                                      // not Base64
      QString::fromLatin1(QByteArray("12345").toBase64()),          // 5 bytes: no whole block
      QString::fromLatin1(QByteArray("123456789").toBase64()),      // 9 bytes
      QStringLiteral("QUJDREVGR0g=ü"),                             // not ASCII
  };
  for (const QString& text : cases) {
    EXPECT_THROW(c.decrypt(text), Hash_encryption::Error) << text.toStdString();
  }
  // A wrapped Base64 line still reads.
  const QString wrapped = c.encrypt("ABCDEFGHIJKL");
  // Twelve bytes make two blocks, that is 24 characters, broken here after the eighth and after
  // the last. The four padding zeros of the second block vanish on decryption.
  EXPECT_EQ(c.decrypt(wrapped.left(8) + "\n" + wrapped.mid(8) + "\n"), QByteArray("ABCDEFGHIJKL"));
  // An empty key is refused by the constructor, and a vector of five bytes by Reinit; the vector
  // has to fill a block of eight.
  EXPECT_THROW(Hash_encryption(QByteArray(), kIv), Hash_encryption::Error);
  EXPECT_THROW(c.Reinit(QByteArrayLiteral("key"), QByteArrayLiteral("short")), Hash_encryption::Error);
}

TEST(HashEncryption, NonceCoversItsWholeRangeUniformly) {
  ScopedScriptedRandom rnd;
  // 2^32 - 2^32 mod 2000000001 is the first value refused (it would favour small nonces).
  const uint32_t refused = uint32_t((uint64_t(1) << 32) - (uint64_t(1) << 32) % 2000000001ULL);
  // The remainder is 294967294, so refused is 4000000002, twice 2000000001. Each nonce thus comes
  // from exactly two of the accepted draws, for example 0 from 0 and from 2000000001.
  rnd.random.values = {0, 2000000000, 2000000001, refused, 0xFFFFFFFF, 7};
  EXPECT_EQ(Hash_encryption::Nonce(), 0);
  EXPECT_EQ(Hash_encryption::Nonce(), 2000000000);
  EXPECT_EQ(Hash_encryption::Nonce(), 0);  // 2000000001 wraps to 0
  EXPECT_EQ(Hash_encryption::Nonce(), 7);  // two refused draws, then 7
  // Four nonces took six draws: one for each try, with the two refused ones counted.
  EXPECT_EQ(rnd.random.draws, 6);
}

TEST(HashEncryption, SaltHasAnEvenLengthFrom34To66OfHexDigits) {
  {
    ScopedScriptedRandom rnd;
    // The first draw sets the length: n is 32 plus the draw, one digit is added, and an odd count
    // is rounded up. Here 64 gives 65 and then 66. The digits themselves come from the system
    // source.
    rnd.random.values = {32};  // n = 64: the only way to 66 digits
    EXPECT_EQ(Hash_encryption::Salt().size(), 66);
    rnd.random.values = {0};  // n = 32 → 33 → 34 digits
    EXPECT_EQ(Hash_encryption::Salt().size(), 34);
    rnd.random.values = {1};  // n = 33 → 34 digits as well
    EXPECT_EQ(Hash_encryption::Salt().size(), 34);
  }
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
  for (int i = 0; i < 200; ++i) {
    const QString salt = Hash_encryption::Salt();
    EXPECT_EQ(salt.size() % 2, 0);
    EXPECT_GE(salt.size(), 34);
    EXPECT_LE(salt.size(), 66);
    EXPECT_TRUE(hex.match(salt).hasMatch()) << salt.toStdString();
  }
}

TEST(HashEncryption, FirstHashEnciphersTheDigestAndSaltUnderTheAccountKey) {
  // The connect key is the account without its dashes, repeated or cut to 16 bytes. "abc" is
  // repeated five times and followed by an "a"; the long account loses its XYZ. Bytes count, not
  // characters: ÄÖ has four and fits four times.
  struct Case {
    QString account;
    QByteArray connectKey;
  };
  const Case cases[] = {
      {QStringLiteral("abc"), QByteArrayLiteral("abcabcabcabcabca")},
      {QStringLiteral("a-b-c-"), QByteArrayLiteral("abcabcabcabcabca")},
      {QStringLiteral("1234-5678-9ABC-DEF0-XYZ"), QByteArrayLiteral("123456789ABCDEF0")},
      {QStringLiteral("ÄÖ"), QByteArray("ÄÖÄÖÄÖÄÖ")},
  };
  const QByteArray iv = GvProtocolSettings::Defaults().iv;
  for (const Case& tc : cases) {
    ScopedScriptedRandom rnd;
    // The salt has to be drawn before the nonce, or this value would end up in the nonce.
    rnd.random.values = {10};  // salt length 43 → 44 digits; the rest random
    Hash_encryption c(QByteArrayLiteral("anything"), iv);
    const Hash_encryption::ConnectHash h = c.FirstHash(tc.account);
    EXPECT_GE(h.nonce, 0);
    EXPECT_LE(h.nonce, 2000000000);
    Hash_encryption check(tc.connectKey, iv);
    const QByteArray plain = check.decrypt(h.hash);
    // 32 hex digits of the MD5 digest and 44 of the salt. Neither part holds a zero byte, so
    // decryption drops nothing but the padding.
    ASSERT_EQ(plain.size(), 32 + 44) << tc.account.toStdString();
    // The digest covers the decimal nonce followed by the account as given, dashes included.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::number(h.nonce) + tc.account.toUtf8(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(plain.left(32), digest);
    // The instance stays keyed for the connect hash.
    EXPECT_EQ(c.iv(), iv);
    EXPECT_EQ(c.encrypt("x"), check.encrypt("x"));
    // The shortest salt gives 32 + 34 = 66 bytes, so 9 blocks, 72 bytes and 96 characters. The
    // longest gives 98 bytes, so 13 blocks, 104 bytes and 140 characters.
    EXPECT_GE(h.hash.size(), 96);
    EXPECT_LE(h.hash.size(), 140);
  }
}

TEST(HashEncryption, FirstHashRefusesAnAccountKeyOfDashesOnly) {
  Hash_encryption c(QByteArrayLiteral("anything"), kIv);
  // With the dashes gone nothing is left that could be repeated into a key.
  EXPECT_THROW(c.FirstHash(QString()), Hash_encryption::Error);
  EXPECT_THROW(c.FirstHash(QStringLiteral("----")), Hash_encryption::Error);
}
