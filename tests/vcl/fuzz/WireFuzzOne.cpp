// The D-Bus reader's fuzz target: what the session bus sends, read as the
// program reads it.

#include <stdexcept>

#include "FuzzOne.h"
#include "Wire.h"

std::string FuzzOne(std::string_view Input) {
  std::size_t At = 0;
  try {
    while (At < Input.size()) {
      const std::string_view Rest = Input.substr(At);
      auto Parsed = Wire::Parse(Rest);
      if (!Parsed) return {};
      const std::size_t Length = Parsed->second;
      if (Length < 16 || Length > Rest.size())
        return "a message of " + std::to_string(Length) + " bytes in " + std::to_string(Rest.size());
      // The message alone reads the same.
      auto Again = Wire::Parse(Rest.substr(0, Length));
      if (!Again || Again->second != Length || Again->first.Body != Parsed->first.Body)
        return "the message at " + std::to_string(At) + " reads otherwise when alone";
      At += Length;
      // The body as each of the program's questions would read it, then as its
      // own signature says.
      const Wire::TMessage& M = Parsed->first;
      try {
        Wire::TReader(M).Dictionary();
      } catch (const std::runtime_error&) {
      }
      try {
        Wire::TReader(M).Strings();
      } catch (const std::runtime_error&) {
      }
      try {
        Wire::TReader(M).Groups();
      } catch (const std::runtime_error&) {
      }
      try {
        Wire::TReader R(M);
        R.String();
        R.String();
        R.Variant();
      } catch (const std::runtime_error&) {
      }
      try {
        Wire::TReader R(M);
        R.Skip(M.Signature);
      } catch (const std::runtime_error&) {
      }
      (void)Wire::LocalAddress(M.Path + M.Interface + M.Member + M.Sender);
    }
  } catch (const std::runtime_error&) {
    // Refused: the connection would end here.
  }
  return {};
}
