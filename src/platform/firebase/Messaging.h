// Stand-in for the push messaging SDK. The first listener to subscribe starts the service: after the
// configured delay it receives a registration token, and the configured messages arrive at their
// times after that start. Tests (and `--services FILE`) can send messages of their own.
//
// As with the real SDK, listeners are called on a worker thread (the service clock's), never under
// the stand-in's lock, so a listener may subscribe, send or read the token. A token or message that
// arrives while nobody listens for it is kept and handed to the first listener that subscribes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::firebase {

struct FirebaseMessage {
  std::string from{};  // the sender
  std::string messageId{};
  std::map<std::string, std::string> data{};
};

struct TokenReceivedEventArgs {
  std::string token{};
};

struct MessageReceivedEventArgs {
  FirebaseMessage message{};
};

// A message the service will deliver `at` seconds after it starts.
struct ScheduledMessage {
  double at = 0;
  FirebaseMessage message{};
};

struct MessagingSettings {
  double tokenDelay = 1.0;  // service clock seconds after the start
  std::string token = "stand-in-registration-token";
  std::vector<ScheduledMessage> messages{};
  double jitter = 0;  // fraction of each delay, drawn from the seeded stream "messaging"
  uint64_t seed = 0;
};

class Messaging {
 public:
  using TokenListener = std::function<void(const TokenReceivedEventArgs&)>;
  using MessageListener = std::function<void(const MessageReceivedEventArgs&)>;

  // Return an id for RemoveListener. A listener removed while a delivery is under way may still be
  // called once by that delivery.
  static int AddTokenReceivedListener(TokenListener listener);
  static int AddMessageReceivedListener(MessageListener listener);
  static void RemoveListener(int id);

  // Delivers `message` `delaySeconds` from now (on the service clock), as if the server had sent it.
  // An empty sender or id is filled in like the configured messages'.
  static void SendTestMessage(FirebaseMessage message, double delaySeconds = 0);

  // The token once it was received.
  static std::optional<std::string> Token();
  static bool Started();

  // Takes effect at the next start; replaces the settings and reseeds the jitter.
  static void Configure(const MessagingSettings& settings);
  static MessagingSettings Settings();
  // Not started, no listeners, default settings; deliveries still on the clock are dropped (tests).
  static void Reset();
};

}  // namespace platform::firebase
