/*
 * Plays a push service on the service clock. The first listener of either kind starts it, which
 * schedules one token delivery and one delivery for each configured message, tagged with the
 * current generation. A delivery that falls due checks its tag, copies the listener list under the
 * mutex and calls the copies after unlocking. A token or message that finds no listener is flagged
 * or queued, and the next matching subscription schedules it again with no delay. Reset moves the
 * generation on, which turns whatever is still scheduled into a no-op.
 */
#include "platform/firebase/Messaging.h"

#include <memory>
#include <mutex>
#include <utility>

#include "platform/JitterSource.h"
#include "platform/ServiceClock.h"

namespace platform::firebase {
namespace {

constexpr const char* kDefaultSender = "stand-in-sender";

template <typename Listener>
struct Subscription {
  int id;
  // Shared so that a delivery working from its copied list keeps the function alive even if
  // RemoveListener drops the entry meanwhile.
  std::shared_ptr<const Listener> listener;
};

struct State {
  std::mutex mutex;
  MessagingSettings settings;
  JitterSource jitter{"messaging"};
  uint64_t generation = 0;  // bumped by Reset: deliveries of older eras are dropped

  bool started = false;
  std::optional<std::string> token;
  // True while the token has arrived but no token listener has been handed it.
  bool tokenUnheard = false;
  std::vector<FirebaseMessage> unheardMessages;
  int messageCount = 0;
  // Shared by both listener lists and left alone by Reset, so an id from before a reset does not
  // match a newer listener.
  int nextId = 1;
  std::vector<Subscription<Messaging::TokenListener>> tokenListeners;
  std::vector<Subscription<Messaging::MessageListener>> messageListeners;

  // Both functions expect the caller to hold the mutex, which is not recursive, so they must not
  // lock it again.
  void StartLocked();
  void ScheduleMessageLocked(FirebaseMessage message, double delay);
};

State& GetState() {
  // Never destroyed: the clock's worker may deliver while statics are torn down.
  static State* state = new State();
  return *state;
}

template <typename Listener>
std::vector<std::shared_ptr<const Listener>> Copy(const std::vector<Subscription<Listener>>& list) {
  std::vector<std::shared_ptr<const Listener>> copy;
  copy.reserve(list.size());
  for (const auto& subscription : list) copy.push_back(subscription.listener);
  return copy;
}

void DeliverToken(uint64_t generation, std::string token) {
  State& state = GetState();
  std::vector<std::shared_ptr<const Messaging::TokenListener>> listeners;
  {
    std::lock_guard lock(state.mutex);
    if (generation != state.generation) return;
    // Stored before any listener runs, so a listener that calls Token() already sees it. The flag
    // is set in the same locked step as the copy, so a concurrent subscriber is either in the copy
    // or finds the flag.
    state.token = token;
    listeners = Copy(state.tokenListeners);
    state.tokenUnheard = listeners.empty();
  }
  const TokenReceivedEventArgs args{std::move(token)};
  for (const auto& listener : listeners) {
    if (*listener) (*listener)(args);
  }
}

void DeliverMessage(uint64_t generation, FirebaseMessage message) {
  State& state = GetState();
  std::vector<std::shared_ptr<const Messaging::MessageListener>> listeners;
  {
    std::lock_guard lock(state.mutex);
    if (generation != state.generation) return;
    listeners = Copy(state.messageListeners);
    if (listeners.empty()) {
      state.unheardMessages.push_back(std::move(message));
      return;
    }
  }
  const MessageReceivedEventArgs args{std::move(message)};
  for (const auto& listener : listeners) {
    if (*listener) (*listener)(args);
  }
}

void State::StartLocked() {
  started = true;
  const double delay = jitter.Draw(settings.tokenDelay, settings.jitter);
  // The token text is captured now, so a Configure between start and delivery does not change what
  // arrives.
  ServiceClock::Instance().Schedule(
      delay, [generation = generation, token = settings.token] { DeliverToken(generation, token); });
  // Scripted arrival times, so no jitter.
  for (const ScheduledMessage& scheduled : settings.messages)
    ScheduleMessageLocked(scheduled.message, scheduled.at);
}

void State::ScheduleMessageLocked(FirebaseMessage message, double delay) {
  ++messageCount;
  if (message.from.empty()) message.from = kDefaultSender;
  if (message.messageId.empty()) message.messageId = "stand-in-message-" + std::to_string(messageCount);
  ServiceClock::Instance().Schedule(delay, [generation = generation, message = std::move(message)] {
    DeliverMessage(generation, message);
  });
}

}  // namespace

int Messaging::AddTokenReceivedListener(TokenListener listener) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  const int id = state.nextId++;
  auto shared = std::make_shared<const TokenListener>(std::move(listener));
  state.tokenListeners.push_back({id, shared});
  if (!state.started) {
    state.StartLocked();
  } else if (state.tokenUnheard && state.token) {
    state.tokenUnheard = false;
    // Only the new listener is called, not the whole list as in DeliverToken. The flag is cleared
    // first, so a second subscriber is not handed the kept token as well, though Token() still
    // returns it.
    ServiceClock::Instance().Schedule(
        0, [shared, generation = state.generation, args = TokenReceivedEventArgs{*state.token}] {
          {
            State& current = GetState();
            std::lock_guard lock(current.mutex);
            if (generation != current.generation) return;
          }
          if (*shared) (*shared)(args);
        });
  }
  return id;
}

int Messaging::AddMessageReceivedListener(MessageListener listener) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  const int id = state.nextId++;
  state.messageListeners.push_back({id, std::make_shared<const MessageListener>(std::move(listener))});
  if (!state.started) state.StartLocked();
  // Kept messages go to everyone listening when they are handed over, in their order of arrival.
  for (FirebaseMessage& message : state.unheardMessages) {
    // Going back through DeliverMessage means the message is queued again if the new listener is
    // removed before the clock runs this.
    ServiceClock::Instance().Schedule(0, [generation = state.generation, message = std::move(message)] {
      DeliverMessage(generation, message);
    });
  }
  state.unheardMessages.clear();
  return id;
}

void Messaging::RemoveListener(int id) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.tokenListeners, [id](const auto& subscription) { return subscription.id == id; });
  std::erase_if(state.messageListeners, [id](const auto& subscription) { return subscription.id == id; });
}

// Does not start the service, so a test message can fall due before anyone has subscribed; it then
// waits in the queue for the first message listener.
void Messaging::SendTestMessage(FirebaseMessage message, double delaySeconds) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.ScheduleMessageLocked(std::move(message), delaySeconds);
}

std::optional<std::string> Messaging::Token() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.token;
}

bool Messaging::Started() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.started;
}

void Messaging::Configure(const MessagingSettings& settings) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.settings = settings;
  state.jitter.Seed(settings.seed);
}

MessagingSettings Messaging::Settings() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.settings;
}

void Messaging::Reset() {
  std::vector<Subscription<TokenListener>> tokenListeners;
  std::vector<Subscription<MessageListener>> messageListeners;
  State& state = GetState();
  {
    std::lock_guard lock(state.mutex);
    ++state.generation;
    state.settings = {};
    state.jitter.Seed(state.settings.seed);
    state.started = false;
    state.token.reset();
    state.tokenUnheard = false;
    state.unheardMessages.clear();
    state.messageCount = 0;
    tokenListeners.swap(state.tokenListeners);
    messageListeners.swap(state.messageListeners);
  }
  // Listeners are let go outside the lock: their captures' destructors may call back in.
}

}  // namespace platform::firebase
