// The template checker on arbitrary text: no crash, every refusal names the template, a larger set of
// functions never refuses more, and a complete template followed by a stray {{end}} is refused.
#include "fuzz/fuzz.h"
#include "platform/text_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace text_template = platform::text_template;
  const std::string_view text = fuzz::Text(data, size);
  const std::string_view join[] = {"StringsJoin"};
  const auto plain = text_template::Parse("fuzz", text);
  const auto with_join = text_template::Parse("fuzz", text, join);
  if (!plain) {
    fuzz::Check(plain.error().text().starts_with("template: fuzz:"), "refusals name the template");
  }
  fuzz::Check(!plain || with_join, "an extra function never turns an accepted text into a refused one");
  if (with_join) {
    fuzz::Check(!text_template::Parse("fuzz", std::string(text) + "{{end}}", join), "a stray end is refused");
  }
  return 0;
}
