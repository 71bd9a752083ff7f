// The --remote-config file: the remote configuration's server values, and the conversions the
// settings update applies to each.
#include "FuzzSupport.h"
#include "platform/firebase/RemoteConfig.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fb = platform::firebase;
  std::string error;
  auto values = fb::RemoteConfig::ParseServerValues(fuzz::Text(data, size), &error);
  if (!values) return 0;
  for (const auto& [key, text] : *values) {
    fb::ConfigValue value{.text = text, .source = fb::ValueSource::RemoteValue};
    bool ok = false;
    value.LongValue(&ok);
    value.DoubleValue(&ok);
    value.BooleanValue(&ok);
  }
  return 0;
}
