// The hand-made D-Bus messages with which the program asks the session bus
// whether a screen reader wants it: what it sends, and reading back what a
// bus sends, including what no bus should.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "Wire.h"

namespace {

// A little-endian message built by hand, field by field, as a bus would send it.
class TBuilder {
public:
  std::string Bytes;
  void Pad(std::size_t N) {
    while (Bytes.size() % N) Bytes.push_back('\0');
  }
  void U32(std::uint32_t V) {
    Pad(4);
    char B[4];
    std::memcpy(B, &V, 4);
    Bytes.append(B, 4);
  }
  void Str(const std::string& S) {
    U32(static_cast<std::uint32_t>(S.size()));
    Bytes += S;
    Bytes.push_back('\0');
  }
  void Sig(const std::string& S) {
    Bytes.push_back(static_cast<char>(S.size()));
    Bytes += S;
    Bytes.push_back('\0');
  }
};

// A reply to Serial whose body (Signature) Body builds, starting at offset 0.
std::string Reply(std::uint32_t Serial, const std::string& Signature, const std::string& Body, char Type = 2) {
  TBuilder Fields;
  Fields.Bytes.push_back(5);  // reply serial
  Fields.Sig("u");
  Fields.U32(Serial);
  Fields.Pad(8);
  Fields.Bytes.push_back(8);  // signature
  Fields.Sig("g");
  Fields.Sig(Signature);
  TBuilder M;
  M.Bytes = std::string("l") + Type + std::string("\0\1", 2);
  M.U32(static_cast<std::uint32_t>(Body.size()));
  M.U32(99);
  M.U32(static_cast<std::uint32_t>(Fields.Bytes.size()));
  M.Bytes += Fields.Bytes;
  M.Pad(8);
  return M.Bytes + Body;
}

// The status as the launcher gives it: IsEnabled, a value of another type
// (skipped), ScreenReaderEnabled.
std::string Status(bool Enabled, bool ScreenReader) {
  TBuilder B;
  TBuilder Entries;
  auto Entry = [&](const std::string& Name, const std::string& Sig, auto Value) {
    Entries.Pad(8);
    // The entries start at 8 in the body, so padding them alone pads them right.
    Entries.Str(Name);
    Entries.Sig(Sig);
    Value(Entries);
  };
  Entry("IsEnabled", "b", [&](TBuilder& E) { E.U32(Enabled); });
  Entry("Other", "a(ss)", [&](TBuilder& E) {
    E.U32(0);  // length, patched below
    const std::size_t LengthAt = E.Bytes.size() - 4;
    E.Pad(8);
    const std::size_t Start = E.Bytes.size();
    E.Str("a");
    E.Str("b");
    E.Pad(8);
    E.Str("c");
    E.Str("d");
    const std::uint32_t Length = static_cast<std::uint32_t>(E.Bytes.size() - Start);
    std::memcpy(E.Bytes.data() + LengthAt, &Length, 4);
  });
  Entry("ScreenReaderEnabled", "b", [&](TBuilder& E) { E.U32(ScreenReader); });
  B.U32(static_cast<std::uint32_t>(Entries.Bytes.size()));
  B.Pad(8);
  B.Bytes += Entries.Bytes;
  return B.Bytes;
}

}  // namespace

TEST(Wire, ACallCarriesItsFieldsAndStringsAndNoAutoStartWhenAsked) {
  const std::string M = Wire::Call(7, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", {"x"}, true);
  ASSERT_GE(M.size(), 16u);
  EXPECT_EQ(M[1], Wire::MethodCall);
  EXPECT_EQ(M[2], 2) << "no auto start";
  // Read back as a bus would: its fields and its one string.
  auto Parsed = Wire::Parse(M);
  ASSERT_TRUE(Parsed);
  EXPECT_EQ(Parsed->second, M.size());
  EXPECT_EQ(Parsed->first.Path, "/org/a11y/bus");
  EXPECT_EQ(Parsed->first.Member, "GetAddress");
  EXPECT_EQ(Parsed->first.Signature, "s");
  Wire::TReader R(Parsed->first);
  EXPECT_EQ(R.String(), "x");
  EXPECT_EQ(Wire::Call(1, "a", "/", "b", "c", {}, false)[2], 0);
}

TEST(Wire, ReadsTheStatusDictionarySkippingValuesOfOtherTypes) {
  const std::string M = Reply(5, "a{sv}", Status(false, true));
  auto Parsed = Wire::Parse(M);
  ASSERT_TRUE(Parsed);
  EXPECT_EQ(Parsed->first.ReplySerial, 5u);
  Wire::TReader R(Parsed->first);
  const auto Entries = R.Dictionary();
  ASSERT_EQ(Entries.size(), 3u);
  EXPECT_EQ(Entries[0].Name, "IsEnabled");
  EXPECT_EQ(Entries[0].Boolean, false);
  EXPECT_EQ(Entries[1].Name, "Other");
  EXPECT_FALSE(Entries[1].Boolean);
  EXPECT_EQ(Entries[2].Name, "ScreenReaderEnabled");
  EXPECT_EQ(Entries[2].Boolean, true);
}

TEST(Wire, IncompleteMessagesWaitAndTwoInOneReadAreTwo) {
  const std::string One = Reply(4, "b", std::string("\1\0\0\0", 4));
  const std::string Two = One + Reply(6, "s", std::string("\2\0\0\0ok\0", 7));
  for (std::size_t Cut = 0; Cut < One.size(); ++Cut) EXPECT_FALSE(Wire::Parse(One.substr(0, Cut))) << Cut;
  auto First = Wire::Parse(Two);
  ASSERT_TRUE(First);
  auto Second = Wire::Parse(std::string_view(Two).substr(First->second));
  ASSERT_TRUE(Second);
  EXPECT_EQ(Second->first.ReplySerial, 6u);
  Wire::TReader R(Second->first);
  EXPECT_EQ(R.String(), "ok");
}

TEST(Wire, WhatNoBusSendsIsRefusedNotReadPastItsEnd) {
  const std::string Good = Reply(5, "a{sv}", Status(true, false));
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  std::string BadOrder = Good;
  BadOrder[0] = 'x';
  std::string Huge = Good;
  Huge[7] = '\x7F';  // a body of about 2 GiB
  std::vector<TCase> Refused = {{"byte order", BadOrder}, {"length", Huge}};
  for (const TCase& C : Refused) EXPECT_THROW(Wire::Parse(C.Bytes), std::runtime_error) << C.Name;

  // A body shorter than its contents say: every read stops at its end.
  std::string Short = Reply(5, "a{sv}", Status(true, false).substr(0, 20));
  auto Parsed = Wire::Parse(Short);
  ASSERT_TRUE(Parsed);
  Wire::TReader R(Parsed->first);
  EXPECT_THROW(R.Dictionary(), std::runtime_error);
  Wire::TReader Empty(Wire::TMessage{});
  EXPECT_THROW(Empty.Boolean(), std::runtime_error);
  EXPECT_THROW(Empty.String(), std::runtime_error);
}

namespace {

// A status dictionary with one entry, "Deep", whose value is Levels variants
// one inside the other around a boolean: the entry's own variant and Levels - 1
// more.
std::string NestedVariants(std::size_t Levels) {
  TBuilder Entry;
  Entry.Str("Deep");
  for (std::size_t I = 1; I < Levels; ++I) Entry.Sig("v");
  Entry.Sig("b");
  Entry.U32(1);
  TBuilder B;
  B.U32(static_cast<std::uint32_t>(Entry.Bytes.size()));
  B.Pad(8);
  return B.Bytes + Entry.Bytes;
}

// A reply to serial 5 carrying first a header field of code Code and type
// Type, whose value Value builds at an offset that is a multiple of 8.
std::string ReplyWithField(std::uint8_t Code, const std::string& Type, const std::function<void(TBuilder&)>& Value) {
  TBuilder Fields;
  Fields.Bytes.push_back(static_cast<char>(Code));
  Fields.Sig(Type);
  Value(Fields);
  for (auto [FieldCode, Text] : {std::pair<char, const char*>{7, ":1.42"}, {2, "org.a11y.Status"}}) {
    Fields.Pad(8);
    Fields.Bytes.push_back(FieldCode);
    Fields.Sig("s");
    Fields.Str(Text);
  }
  Fields.Pad(8);
  Fields.Bytes.push_back(5);
  Fields.Sig("u");
  Fields.U32(5);
  TBuilder M;
  M.Bytes = std::string("l\4\0\1", 4);
  M.U32(0);
  M.U32(99);
  M.U32(static_cast<std::uint32_t>(Fields.Bytes.size()));
  M.Bytes += Fields.Bytes;
  M.Pad(8);
  return M.Bytes;
}

}  // namespace

// Deep values are refused past the limit of 64 levels, counting the
// dictionary's array and entry, without the reader's own stack growing with
// them: 80,000 levels once overflowed it.
TEST(Wire, NestingIsBoundedAt64LevelsHoweverDeepTheInput) {
  struct TCase {
    std::size_t Variants;
    bool Read;
  };
  for (const TCase& C : std::vector<TCase>{{1, true}, {62, true}, {63, false}, {80000, false}}) {
    const std::string M = Reply(5, "a{sv}", NestedVariants(C.Variants));
    auto Parsed = Wire::Parse(M);
    ASSERT_TRUE(Parsed) << C.Variants;
    Wire::TReader R(Parsed->first);
    if (C.Read) {
      const auto Entries = R.Dictionary();
      ASSERT_EQ(Entries.size(), 1u);
      EXPECT_EQ(Entries[0].Name, "Deep");
    } else {
      EXPECT_THROW(R.Dictionary(), std::runtime_error) << C.Variants;
    }
  }
}

// Signatures nest arrays and structs 32 deep at most, each.
TEST(Wire, SignaturesNestingPastTheLimitsAreRefused) {
  struct TCase {
    std::string Types;
    std::string Value;  // little-endian, at offset 0
    bool Read;
  };
  const std::string EmptyArray("\0\0\0\0", 4);
  const std::vector<TCase> Cases = {
      {std::string(32, 'a') + "y", EmptyArray, true},
      {std::string(33, 'a') + "y", EmptyArray, false},
      {std::string(32, '(') + "y" + std::string(32, ')'), "\x07", true},
      {std::string(33, '(') + "y" + std::string(33, ')'), "\x07", false},
      // 32 of each, but 64 in all: one more is too many.
      {std::string(31, 'a') + "(" + std::string(32, 'a') + "y)", EmptyArray, false},
      {"(y", "\x07", false},
      {"()", "", false},
      {"{sv}", "", false},
  };
  for (const TCase& C : Cases) {
    Wire::TMessage M;
    M.Body = C.Value;
    Wire::TReader R(M);
    if (C.Read)
      EXPECT_NO_THROW(R.Skip(C.Types)) << C.Types;
    else
      EXPECT_THROW(R.Skip(C.Types), std::runtime_error) << C.Types;
  }
}

// Header fields of codes or types this program does not know are passed
// over, and the fields after them still read.
TEST(Wire, UnknownHeaderFieldsArePassedOver) {
  struct TCase {
    std::uint8_t Code;
    std::string Type;
    std::function<void(TBuilder&)> Value;
  };
  const std::vector<TCase> Cases = {
      {200, "y", [](TBuilder& B) { B.Bytes.push_back(9); }},
      {4, "s", [](TBuilder& B) { B.Str("org.example.Error"); }},
      {9, "u", [](TBuilder& B) { B.U32(3); }},
      {201, "at", [](TBuilder& B) {
         B.U32(16);
         B.Pad(8);
         B.Bytes += std::string(16, '\1');
       }},
      {202, "(sv)", [](TBuilder& B) {
         B.Pad(8);
         B.Str("x");
         B.Sig("ai");
         B.U32(4);
         B.U32(7);
       }},
      {203, "v", [](TBuilder& B) {
         B.Sig("v");
         B.Sig("s");
         B.Str("inner");
       }},
  };
  for (const TCase& C : Cases) {
    auto Parsed = Wire::Parse(ReplyWithField(C.Code, C.Type, C.Value));
    ASSERT_TRUE(Parsed) << C.Type;
    EXPECT_EQ(Parsed->first.ReplySerial, 5u) << C.Type;
    EXPECT_EQ(Parsed->first.Sender, ":1.42") << C.Type;
    EXPECT_EQ(Parsed->first.Interface, "org.a11y.Status") << C.Type;
  }
  // A field's type that is no type at all still ends the message.
  EXPECT_THROW(Wire::Parse(ReplyWithField(204, "(", [](TBuilder&) {})), std::runtime_error);
  EXPECT_THROW(Wire::Parse(ReplyWithField(204, "r", [](TBuilder&) {})), std::runtime_error);
}

TEST(Wire, OnlyLocalSocketAddressesAreAccepted) {
  const std::vector<std::pair<std::string, bool>> Cases = {
      {"unix:path=/run/user/1000/at-spi/bus_0,guid=0123456789abcdef0123456789abcdef", true},
      {"unix:abstract=/tmp/dbus-XYZ", true},
      {"unix:path=/a;unix:abstract=b", true},
      {"unixexec:path=/bin/sh,argv1=-c,argv2=touch%20/tmp/x", false},
      {"unix:path=/a;unixexec:path=/bin/sh", false},
      {"tcp:host=example.org,port=1234", false},
      {"unix:path=/a,abstract=b", false},
      {"unix:tmpdir=/tmp", false},
      {"unix:path=", false},
      {"unix:path=/a,argv0=x", false},
      {"", false},
      {";", false},
  };
  for (const auto& [Address, Local] : Cases) EXPECT_EQ(Wire::LocalAddress(Address), Local) << Address;
}

// The settings portal's questions and answers: ReadAll's one array of
// namespaces out; its dictionaries of dictionaries and SettingChanged's
// (ssv) back, values of the three types read and others passed over.
TEST(Wire, ACallMayCarryOneArrayOfStrings) {
  const std::string M = Wire::Call(3, "d", "/p", "i", "ReadAll", {"one", "three"}, true, true);
  auto Parsed = Wire::Parse(M);
  ASSERT_TRUE(Parsed);
  EXPECT_EQ(Parsed->first.Signature, "as");
  Wire::TReader R(Parsed->first);
  EXPECT_EQ(R.Strings(), (std::vector<std::string>{"one", "three"}));
  EXPECT_TRUE(R.AtEnd());
}

TEST(Wire, ReadsDictionariesByNameAndVariantsOfTheThreeTypes) {
  // {"org.freedesktop.appearance": {"color-scheme": <uint32 1>, "accent": <(ddd)>},
  //  "org.gnome.desktop.a11y.interface": {"high-contrast": <true>}}
  TBuilder B;
  auto Array = [&](const std::function<void()>& Elements) {
    B.U32(0);
    const std::size_t LengthAt = B.Bytes.size() - 4;
    B.Pad(8);
    const std::size_t Start = B.Bytes.size();
    Elements();
    const std::uint32_t Length = static_cast<std::uint32_t>(B.Bytes.size() - Start);
    std::memcpy(B.Bytes.data() + LengthAt, &Length, 4);
  };
  Array([&] {
    B.Pad(8);
    B.Str("org.freedesktop.appearance");
    Array([&] {
      B.Pad(8);
      B.Str("color-scheme");
      B.Sig("u");
      B.U32(1);
      B.Pad(8);
      B.Str("accent");
      B.Sig("(ddd)");
      B.Pad(8);
      B.Bytes.append(24, '\0');
    });
    B.Pad(8);
    B.Str("org.gnome.desktop.a11y.interface");
    Array([&] {
      B.Pad(8);
      B.Str("high-contrast");
      B.Sig("b");
      B.U32(1);
    });
  });
  auto Parsed = Wire::Parse(Reply(9, "a{sa{sv}}", B.Bytes));
  ASSERT_TRUE(Parsed);
  Wire::TReader R(Parsed->first);
  const auto Groups = R.Groups();
  ASSERT_EQ(Groups.size(), 2u);
  EXPECT_EQ(Groups[0].Name, "org.freedesktop.appearance");
  ASSERT_EQ(Groups[0].Entries.size(), 2u);
  EXPECT_EQ(Groups[0].Entries[0].Name, "color-scheme");
  EXPECT_EQ(Groups[0].Entries[0].Number, 1u);
  EXPECT_FALSE(Groups[0].Entries[1].Number || Groups[0].Entries[1].Boolean || Groups[0].Entries[1].String);
  EXPECT_EQ(Groups[1].Entries.at(0).Boolean, true);
  EXPECT_TRUE(R.AtEnd());

  // A body cut short anywhere is refused, never read past.
  for (std::size_t Cut = 0; Cut < B.Bytes.size(); Cut += 7) {
    auto Short = Wire::Parse(Reply(9, "a{sa{sv}}", B.Bytes.substr(0, Cut)));
    ASSERT_TRUE(Short);
    Wire::TReader S(Short->first);
    EXPECT_THROW(S.Groups(), std::runtime_error) << Cut;
  }
}
