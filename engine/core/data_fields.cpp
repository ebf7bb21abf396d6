/*
 * Reads values out of a parsed JSON object and checks each one before it reaches the caller. Parse
 * turns text into an object and remembers the text's hash; the typed readers look a field up
 * through Find, check it, and assign the output last, so a rejected field leaves the caller's
 * default standing. Complaints go through Bad or Say to SayOnce, which uses the hash to drop
 * repeats. Parse has to come first, since until then the hash is 0 or that of an earlier text.
 */
#include "engine/core/data_fields.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {

// What this runtime has said already: a file read at every scene build reports once.
struct SaidLines : RuntimeService {
  std::set<std::string, std::less<>> lines;
};

// `text` tells apart two contents read under one name (a file rewritten meanwhile).
void SayOnce(const std::string& line, std::size_t text) {
  // insert gives false in .second when the key was already there, so a repeat returns before
  // logging. With no current runtime there is nowhere to remember lines, and each call logs.
  if (Runtime::HasCurrent() &&
      !Runtime::Current().Service<SaidLines>().lines.insert(std::to_string(text) + ":" + line).second)
    return;
  Log::Error(line);
}

std::string Range(double lo, double hi) {
  char text[64];
  std::snprintf(text, sizeof text, "%g to %g", lo, hi);
  return text;
}

}  // namespace

std::optional<DataFields::Json> DataFields::Parse(std::string_view text, std::string_view otherwise) const {
  text_ = std::hash<std::string_view>{}(text);
  if (text.size() > kMaxBytes) {
    SayOnce(kind_ + " " + OneLine(file_) + " is larger than " + std::to_string(kMaxBytes) + " bytes, " +
            std::string(otherwise), text_);
    return std::nullopt;
  }
  // With exceptions off, malformed text comes back as a discarded value instead of a throw. Valid
  // JSON such as [1, 2] is refused too, because fields are looked up by name.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    SayOnce(kind_ + " " + OneLine(file_) + " is not a JSON object, " + std::string(otherwise), text_);
    return std::nullopt;
  }
  return doc;
}

void DataFields::Bad(const std::string& field, const std::string& what) const {
  SayOnce(kind_ + " " + OneLine(file_) + ": field " + OneLine(field) + " " + what + ", using its default", text_);
}

void DataFields::Say(const std::string& text) const { SayOnce(kind_ + " " + OneLine(file_) + " " + text, text_); }

const DataFields::Json* DataFields::Find(const Json& object, const std::string& field, bool required) const {
  if (!object.is_object()) return nullptr;
  // Only the part after the last dot is the key: "engine.idle" looks up "idle" in the object
  // given, while messages keep the full name. Without a dot, npos + 1 wraps to 0 and the whole
  // name is used.
  auto it = object.find(field.substr(field.rfind('.') + 1));
  if (it == object.end()) {
    if (required) Bad(field, "is missing");
    return nullptr;
  }
  return &*it;
}

bool DataFields::String(const Json& object, const std::string& field, std::string& out, bool required) const {
  const Json* v = Find(object, field, required);
  if (!v) return false;
  if (!v->is_string()) {
    Bad(field, "is not a string");
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool DataFields::NumberValue(const Json& v, const std::string& field, float& out, float lo, float hi) const {
  if (!v.is_number()) {
    Bad(field, "is not a number");
    return false;
  }
  const double d = v.get<double>();
  // NaN would slip past both comparisons, hence the isfinite test.
  if (!std::isfinite(d) || d < lo || d > hi) {
    Bad(field, "is out of range (wanted " + Range(lo, hi) + ")");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool DataFields::Number(const Json& object, const std::string& field, float& out, float lo, float hi,
                        bool required) const {
  const Json* v = Find(object, field, required);
  return v && NumberValue(*v, field, out, lo, hi);
}

bool DataFields::Int(const Json& object, const std::string& field, int& out, int lo, int hi, bool required) const {
  const Json* v = Find(object, field, required);
  if (!v) return false;
  // A number written as 3.0 is parsed as a float and refused here.
  if (!v->is_number_integer()) {
    Bad(field, "is not a whole number");
    return false;
  }
  // Unsigned values above int64 would wrap in get<int64_t>.
  const bool tooBig = v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
  // Values of 2^63 and up become INT64_MAX, which is above any int bound and fails the range check
  // below; wrapped, 2^64 - 1 would read as -1 and could pass.
  const std::int64_t n = tooBig ? INT64_MAX : v->get<std::int64_t>();
  if (n < lo || n > hi) {
    Bad(field, "is out of range (wanted " + Range(lo, hi) + ")");
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

bool DataFields::Flag(const Json& object, const std::string& field, bool& out, bool required) const {
  const Json* v = Find(object, field, required);
  if (!v) return false;
  if (!v->is_boolean()) {
    Bad(field, "is not true or false");
    return false;
  }
  out = v->get<bool>();
  return true;
}

const DataFields::Json* DataFields::List(const Json& object, const std::string& field, std::size_t lo,
                                         std::size_t hi, bool required) const {
  const Json* v = Find(object, field, required);
  if (!v) return nullptr;
  if (!v->is_array()) {
    Bad(field, "is not a list");
    return nullptr;
  }
  if (v->size() < lo || v->size() > hi) {
    Bad(field, "has " + std::to_string(v->size()) + " entries (wanted " + std::to_string(lo) + " to " +
                   std::to_string(hi) + ")");
    return nullptr;
  }
  // Points into `object`, so it is valid only while that document lives unchanged.
  return v;
}

}  // namespace engine
