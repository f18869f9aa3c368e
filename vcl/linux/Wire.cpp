#include "Wire.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Wire {

namespace {

constexpr std::size_t MaxMessage = 1 << 20;

enum : std::uint8_t { FieldPath = 1, FieldInterface = 2, FieldMember = 3, FieldReplySerial = 5, FieldDestination = 6,
                      FieldSender = 7,                       FieldSignature = 8 };

void Pad(std::string& Out, std::size_t N) {
  while (Out.size() % N) Out.push_back('\0');
}

void PutUint32(std::string& Out, std::uint32_t V) {
  Pad(Out, 4);
  char B[4];
  std::memcpy(B, &V, 4);  // in the host's order, which the first byte states
  Out.append(B, 4);
}

void PutString(std::string& Out, std::string_view S) {
  PutUint32(Out, static_cast<std::uint32_t>(S.size()));
  Out.append(S);
  Out.push_back('\0');
}

void PutSignature(std::string& Out, std::string_view S) {
  Out.push_back(static_cast<char>(S.size()));
  Out.append(S);
  Out.push_back('\0');
}

void PutField(std::string& Out, std::uint8_t Code, char Type, std::string_view Value) {
  Pad(Out, 8);
  Out.push_back(static_cast<char>(Code));
  PutSignature(Out, std::string_view(&Type, 1));
  if (Type == 'g')
    PutSignature(Out, Value);
  else
    PutString(Out, Value);
}

bool HostIsBig() {
  const std::uint16_t One = 1;
  unsigned char First;
  std::memcpy(&First, &One, 1);
  return First == 0;
}

std::uint32_t Swap(std::uint32_t V) {
  return (V >> 24) | ((V >> 8) & 0xFF00u) | ((V << 8) & 0xFF0000u) | (V << 24);
}

std::size_t AlignmentOf(char Type) {
  switch (Type) {
    case 'y': case 'g': case 'v': return 1;
    case 'n': case 'q': return 2;
    case 'x': case 't': case 'd': case '(': case '{': return 8;
    default: return 4;
  }
}

constexpr int MaxArrays = 32, MaxStructs = 32, MaxTotal = 64;

// A complete type within a signature: where it ends, and how deeply
// containers nest within it.
struct TShape {
  std::size_t End = 0;
  int Arrays = 0, Structs = 0, Total = 0;
};

// The single complete type starting at Signature[At], read with a stack of
// its own; throws where it is not one.
TShape ShapeOf(std::string_view Signature, std::size_t At) {
  std::string Open;  // the containers around the current position: a, ( or {
  int Arrays = 0, Structs = 0;
  TShape Shape;
  for (std::size_t I = At;; ++I) {
    if (I >= Signature.size()) throw std::runtime_error("truncated signature");
    const char C = Signature[I];
    if (C == 'a' || C == '(' || C == '{') {
      if (C == '{' && (Open.empty() || Open.back() != 'a')) throw std::runtime_error("dictionary entry outside an array");
      Open.push_back(C);
      (C == 'a' ? Arrays : Structs) += 1;
      Shape.Arrays = std::max(Shape.Arrays, Arrays);
      Shape.Structs = std::max(Shape.Structs, Structs);
      Shape.Total = std::max(Shape.Total, Arrays + Structs);
      if (Shape.Arrays > MaxArrays || Shape.Structs > MaxStructs) throw std::runtime_error("signature nests too deep");
      continue;
    }
    if (C == ')' || C == '}') {
      if (Open.empty() || Open.back() != (C == ')' ? '(' : '{') || Signature[I - 1] == Open.back())
        throw std::runtime_error("unbalanced signature");
      Open.pop_back();
      --Structs;
    } else if (std::string_view("ybnqiuxtdhsogv").find(C) == std::string_view::npos) {
      throw std::runtime_error(std::string("unknown type ") + C);
    }
    // A type is complete here: so is every array whose element it is.
    while (!Open.empty() && Open.back() == 'a') {
      Open.pop_back();
      --Arrays;
    }
    if (Open.empty()) {
      Shape.End = I + 1;
      return Shape;
    }
  }
}

}  // namespace

std::string Call(std::uint32_t Serial, std::string_view Destination, std::string_view Path,
                 std::string_view Interface, std::string_view Member, const std::vector<std::string>& Arguments,
                 bool NoAutoStart, bool AsOneArray) {
  std::string Body;
  // The array's length, then its strings, which need no padding after it.
  if (AsOneArray) PutUint32(Body, 0);
  for (const std::string& A : Arguments) PutString(Body, A);
  if (AsOneArray) {
    const std::uint32_t Length = static_cast<std::uint32_t>(Body.size() - 4);
    std::memcpy(Body.data(), &Length, 4);
  }

  std::string Out;
  Out.push_back(HostIsBig() ? 'B' : 'l');
  Out.push_back(static_cast<char>(MethodCall));
  Out.push_back(static_cast<char>(NoAutoStart ? 2 : 0));
  Out.push_back(1);
  PutUint32(Out, static_cast<std::uint32_t>(Body.size()));
  PutUint32(Out, Serial);
  std::string Fields;
  // The fields' offsets count from the message's start, which is 16 bytes
  // before them: a multiple of 8, so padding them alone is the same.
  PutField(Fields, FieldPath, 'o', Path);
  PutField(Fields, FieldInterface, 's', Interface);
  PutField(Fields, FieldMember, 's', Member);
  PutField(Fields, FieldDestination, 's', Destination);
  if (AsOneArray)
    PutField(Fields, FieldSignature, 'g', "as");
  else if (!Arguments.empty())
    PutField(Fields, FieldSignature, 'g', std::string(Arguments.size(), 's'));
  PutUint32(Out, static_cast<std::uint32_t>(Fields.size()));
  Out += Fields;
  Pad(Out, 8);
  return Out + Body;
}

std::optional<std::pair<TMessage, std::size_t>> Parse(std::string_view Buffer) {
  if (Buffer.size() < 16) return std::nullopt;
  TMessage M;
  if (Buffer[0] != 'l' && Buffer[0] != 'B') throw std::runtime_error("bad byte order");
  M.BigEndian = Buffer[0] == 'B';
  M.Type = static_cast<std::uint8_t>(Buffer[1]);
  auto U32 = [&](std::size_t At) {
    std::uint32_t V;
    std::memcpy(&V, Buffer.data() + At, 4);
    return M.BigEndian != HostIsBig() ? Swap(V) : V;
  };
  const std::size_t BodyLength = U32(4), FieldsLength = U32(12);
  if (BodyLength > MaxMessage || FieldsLength > MaxMessage) throw std::runtime_error("message too long");
  const std::size_t HeaderEnd = (16 + FieldsLength + 7) / 8 * 8;
  const std::size_t Total = HeaderEnd + BodyLength;
  if (Buffer.size() < Total) return std::nullopt;

  // The fields: an a(yv), each a struct (8-aligned) of a code byte and a
  // variant. Fields of codes or types not known here are passed over.
  TReader F(Buffer.substr(16, FieldsLength), M.BigEndian);
  while (!F.AtEnd()) {
    F.Align(8);
    if (F.AtEnd()) break;
    const std::uint8_t Code = F.Byte();
    const std::string Type = F.Signature();
    if (Type == "s" || Type == "o") {
      std::string Value = F.String();
      if (Code == FieldPath) M.Path = std::move(Value);
      if (Code == FieldInterface) M.Interface = std::move(Value);
      if (Code == FieldMember) M.Member = std::move(Value);
      if (Code == FieldSender) M.Sender = std::move(Value);
    } else if (Type == "g") {
      std::string Value = F.Signature();
      if (Code == FieldSignature) M.Signature = std::move(Value);
    } else if (Type == "u") {
      const std::uint32_t V = F.Uint32();
      if (Code == FieldReplySerial) M.ReplySerial = V;
    } else {
      // Within the array of fields, each a struct, as a variant.
      if (Type.empty() || ShapeOf(Type, 0).End != Type.size()) throw std::runtime_error("bad header field type");
      F.Skip(Type, {1, 1, 3});
    }
  }
  M.Body = std::string(Buffer.substr(HeaderEnd, BodyLength));
  return std::make_pair(std::move(M), Total);
}

bool LocalAddress(std::string_view Address) {
  bool Any = false;
  while (!Address.empty()) {
    std::string_view One = Address.substr(0, Address.find(';'));
    Address.remove_prefix(std::min(Address.size(), One.size() + 1));
    if (One.empty()) continue;
    if (One.substr(0, 5) != "unix:") return false;
    One.remove_prefix(5);
    int Sockets = 0;
    while (!One.empty()) {
      const std::string_view Pair = One.substr(0, One.find(','));
      One.remove_prefix(std::min(One.size(), Pair.size() + 1));
      const std::string_view Key = Pair.substr(0, Pair.find('='));
      if (Key.size() == Pair.size() || Key.size() + 1 == Pair.size()) return false;  // no value
      if (Key == "path" || Key == "abstract")
        ++Sockets;
      else if (Key != "guid")
        return false;
    }
    if (Sockets != 1) return false;
    Any = true;
  }
  return Any;
}

void TReader::Align(std::size_t N) { Pos = (Pos + N - 1) / N * N; }

bool TReader::AtEnd() const { return Pos >= Data.size(); }

std::uint8_t TReader::Byte() { return static_cast<std::uint8_t>(*Take(1)); }

const char* TReader::Take(std::size_t N) {
  if (Pos + N > Data.size()) throw std::runtime_error("message body too short");
  const char* P = Data.data() + Pos;
  Pos += N;
  return P;
}

std::uint32_t TReader::Uint32() {
  Align(4);
  std::uint32_t V;
  std::memcpy(&V, Take(4), 4);
  return Big != HostIsBig() ? Swap(V) : V;
}

bool TReader::Boolean() { return Uint32() != 0; }

std::string TReader::String() {
  const std::uint32_t Length = Uint32();
  const char* P = Take(std::size_t{Length} + 1);
  return std::string(P, Length);
}

std::vector<std::string> TReader::Strings() {
  const std::uint32_t Length = Uint32();
  const std::size_t End = Pos + Length;
  std::vector<std::string> Out;
  while (Pos < End) Out.push_back(String());
  return Out;
}

std::string TReader::Signature() {
  const std::size_t Length = Byte();
  const char* P = Take(Length + 1);
  return std::string(P, Length);
}

void TReader::Skip(std::string_view Types, TNesting Within) {
  // One frame for the signature given and one for each variant being read
  // inside it: at most the limit's 64, each variant's nesting checked before
  // its frame is pushed.
  struct TFrame {
    std::string Types;
    std::size_t At = 0;
  };
  std::vector<TFrame> Frames{{std::string(Types), 0}};
  int Structs = Within.Structs, Total = Within.Total;
  auto Check = [&](const TShape& Shape, int Variant) {
    if (Within.Arrays + Shape.Arrays > MaxArrays || Structs + Shape.Structs > MaxStructs ||
        Total + Variant + Shape.Total > MaxTotal)
      throw std::runtime_error("values nest too deep");
  };
  for (std::size_t At = 0; At < Types.size(); At = ShapeOf(Types, At).End) Check(ShapeOf(Types, At), 0);
  while (!Frames.empty()) {
    TFrame& F = Frames.back();
    if (F.At >= F.Types.size()) {
      Frames.pop_back();
      if (!Frames.empty()) --Total;  // the variant just read
      continue;
    }
    const char C = F.Types[F.At];
    Align(AlignmentOf(C));
    switch (C) {
      case 'y': Take(1); ++F.At; break;
      case 'n': case 'q': Take(2); ++F.At; break;
      case 'b': case 'i': case 'u': case 'h': Take(4); ++F.At; break;
      case 'x': case 't': case 'd': Take(8); ++F.At; break;
      case 's': case 'o': String(); ++F.At; break;
      case 'g': Signature(); ++F.At; break;
      case '(': case '{': ++Structs; ++Total; ++F.At; break;
      case ')': case '}': --Structs; --Total; ++F.At; break;
      case 'a': {
        // An array's elements are passed over by its length, unread.
        const std::uint32_t Length = Uint32();
        Align(AlignmentOf(F.Types[F.At + 1]));
        Take(Length);
        F.At = ShapeOf(F.Types, F.At).End;
        break;
      }
      case 'v': {
        ++F.At;
        std::string Inner = Signature();
        const TShape Shape = Inner.empty() ? TShape{} : ShapeOf(Inner, 0);
        if (Inner.empty() || Shape.End != Inner.size()) throw std::runtime_error("bad variant signature");
        Check(Shape, 1);
        ++Total;
        Frames.push_back({std::move(Inner), 0});  // F is not used again
        break;
      }
      default:
        throw std::runtime_error(std::string("unknown type ") + C);
    }
  }
}

TReader::TValue TReader::Variant(TNesting Within) {
  TValue V;
  const std::string Sig = Signature();
  if (Sig == "b") {
    V.Boolean = Boolean();
  } else if (Sig == "u") {
    V.Number = Uint32();
  } else if (Sig == "s") {
    V.String = String();
  } else {
    if (Sig.empty() || ShapeOf(Sig, 0).End != Sig.size()) throw std::runtime_error("bad variant signature");
    Skip(Sig, {Within.Arrays, Within.Structs, Within.Total + 1});
  }
  return V;
}

template <class T, class F>
std::vector<T> TReader::Elements(F Read) {
  const std::uint32_t Length = Uint32();
  Align(8);
  const std::size_t End = Pos + Length;
  std::vector<T> Out;
  while (Pos < End) {
    Align(8);
    Out.push_back(Read());
  }
  return Out;
}

std::vector<TReader::TEntry> TReader::Dictionary(TNesting Within) {
  return Elements<TEntry>([&] {
    TEntry E;
    E.Name = String();
    // In the array, in its entry.
    static_cast<TValue&>(E) = Variant({Within.Arrays + 1, Within.Structs + 1, Within.Total + 2});
    return E;
  });
}

std::vector<TReader::TGroup> TReader::Groups() {
  return Elements<TGroup>([&] {
    TGroup G;
    G.Name = String();
    G.Entries = Dictionary({1, 1, 2});
    return G;
  });
}

}  // namespace Wire
