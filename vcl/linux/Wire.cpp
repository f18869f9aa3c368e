#include "Wire.h"

#include <cstring>
#include <stdexcept>

namespace Wire {

namespace {

constexpr std::size_t MaxMessage = 1 << 20;

enum : std::uint8_t { FieldPath = 1, FieldInterface = 2, FieldMember = 3, FieldReplySerial = 5, FieldDestination = 6,
                      FieldSignature = 8 };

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

// The end of the single complete type starting at Signature[At].
std::size_t EndOfType(std::string_view Signature, std::size_t At) {
  if (At >= Signature.size()) throw std::runtime_error("truncated signature");
  const char C = Signature[At];
  if (C == 'a') return EndOfType(Signature, At + 1);
  if (C == '(' || C == '{') {
    const char Close = C == '(' ? ')' : '}';
    std::size_t I = At + 1;
    while (I < Signature.size() && Signature[I] != Close) I = EndOfType(Signature, I);
    if (I >= Signature.size()) throw std::runtime_error("unbalanced signature");
    return I + 1;
  }
  return At + 1;
}

}  // namespace

std::string Call(std::uint32_t Serial, std::string_view Destination, std::string_view Path,
                 std::string_view Interface, std::string_view Member, const std::vector<std::string>& Arguments,
                 bool NoAutoStart) {
  std::string Body;
  for (const std::string& A : Arguments) PutString(Body, A);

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
  if (!Arguments.empty()) PutField(Fields, FieldSignature, 'g', std::string(Arguments.size(), 's'));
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

  // The fields: an a(yv), each a struct (8-aligned) of a code byte and a variant.
  const std::string F(Buffer.substr(16, FieldsLength));
  std::size_t At = 0;
  auto Need = [&](std::size_t N) {
    if (At + N > F.size()) throw std::runtime_error("truncated header field");
  };
  auto ReadU32 = [&]() {
    At = (At + 3) / 4 * 4;
    Need(4);
    std::uint32_t V;
    std::memcpy(&V, F.data() + At, 4);
    At += 4;
    return M.BigEndian != HostIsBig() ? Swap(V) : V;
  };
  while (At < F.size()) {
    At = (At + 7) / 8 * 8;
    if (At >= F.size()) break;
    Need(2);
    const std::uint8_t Code = static_cast<std::uint8_t>(F[At]);
    const std::size_t SigLength = static_cast<std::uint8_t>(F[At + 1]);
    At += 2;
    Need(SigLength + 1);
    const std::string Sig = F.substr(At, SigLength);
    At += SigLength + 1;
    if (Sig == "s" || Sig == "o") {
      const std::uint32_t Length = ReadU32();
      Need(std::size_t{Length} + 1);
      std::string Value = F.substr(At, Length);
      At += std::size_t{Length} + 1;
      if (Code == FieldPath) M.Path = Value;
      if (Code == FieldInterface) M.Interface = Value;
      if (Code == FieldMember) M.Member = Value;
    } else if (Sig == "g") {
      Need(1);
      const std::size_t Length = static_cast<std::uint8_t>(F[At]);
      Need(Length + 2);
      if (Code == FieldSignature) M.Signature = F.substr(At + 1, Length);
      At += Length + 2;
    } else if (Sig == "u") {
      const std::uint32_t V = ReadU32();
      if (Code == FieldReplySerial) M.ReplySerial = V;
    } else {
      throw std::runtime_error("unexpected header field type " + Sig);
    }
  }
  M.Body = std::string(Buffer.substr(HeaderEnd, BodyLength));
  return std::make_pair(std::move(M), Total);
}

void TReader::Align(std::size_t N) { Pos = (Pos + N - 1) / N * N; }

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

void TReader::SkipValue(std::string_view Signature, std::size_t& At) {
  const char C = Signature[At];
  Align(AlignmentOf(C));
  switch (C) {
    case 'y': Take(1); ++At; return;
    case 'n': case 'q': Take(2); ++At; return;
    case 'b': case 'i': case 'u': case 'h': Take(4); ++At; return;
    case 'x': case 't': case 'd': Take(8); ++At; return;
    case 's': case 'o': String(); ++At; return;
    case 'g': { const std::size_t L = static_cast<std::uint8_t>(*Take(1)); Take(L + 1); ++At; return; }
    case 'v': {
      const std::size_t L = static_cast<std::uint8_t>(*Take(1));
      const std::string Inner(Take(L + 1), L);
      std::size_t I = 0;
      if (Inner.empty() || EndOfType(Inner, 0) != Inner.size()) throw std::runtime_error("bad variant signature");
      SkipValue(Inner, I);
      ++At;
      return;
    }
    case 'a': {
      const std::uint32_t Length = Uint32();
      Align(AlignmentOf(Signature[At + 1]));
      Take(Length);
      At = EndOfType(Signature, At);
      return;
    }
    case '(': case '{': {
      const std::size_t End = EndOfType(Signature, At);
      ++At;
      while (At < End - 1) SkipValue(Signature, At);
      At = End;
      return;
    }
    default:
      throw std::runtime_error(std::string("unknown type ") + C);
  }
}

std::vector<TReader::TEntry> TReader::Dictionary() {
  const std::uint32_t Length = Uint32();
  Align(8);
  const std::size_t End = Pos + Length;
  std::vector<TEntry> Out;
  while (Pos < End) {
    Align(8);
    TEntry E;
    E.Name = String();
    const std::size_t L = static_cast<std::uint8_t>(*Take(1));
    const std::string Sig(Take(L + 1), L);
    if (Sig == "b") {
      E.Boolean = Boolean();
    } else if (Sig == "s") {
      E.String = String();
    } else {
      std::size_t I = 0;
      if (Sig.empty() || EndOfType(Sig, 0) != Sig.size()) throw std::runtime_error("bad variant signature");
      SkipValue(Sig, I);
    }
    Out.push_back(std::move(E));
  }
  return Out;
}

}  // namespace Wire
