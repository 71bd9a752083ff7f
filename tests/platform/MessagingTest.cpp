/*
 * Checks the messaging service's token and message deliveries against a driven clock. The first
 * listener starts the service, and the token and configured messages are timed from that moment.
 * Heard supplies listeners that turn each delivery into a line of text with its time, so a test
 * can compare the whole history, order included, in one check. Deliveries nobody hears are kept
 * for a later listener, and a reset drops whatever is pending.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/StandInTestSupport.h"
#include "platform/firebase/Messaging.h"

namespace {

using platform::firebase::FirebaseMessage;
using platform::firebase::Messaging;
using platform::firebase::MessagingSettings;

// Every event a listener heard: "token:<token>@t" or "message:<from>/<id>/<data key=value...>@t".
class Heard {
 public:
  explicit Heard(std::thread::id mainThread) : mainThread_(mainThread) {}

  // The returned listener captures this object, so a Heard must live as long as its listeners may
  // be called. The prefix tells several listeners apart in one history.
  Messaging::TokenListener Tokens(std::string who = "") {
    return [this, who](const platform::firebase::TokenReceivedEventArgs& args) {
      Add(who + "token:" + args.token);
    };
  }
  Messaging::MessageListener Messages(std::string who = "") {
    return [this, who](const platform::firebase::MessageReceivedEventArgs& args) {
      std::string text = who + "message:" + args.message.from + "/" + args.message.messageId + "/";
      for (const auto& [key, value] : args.message.data) text += key + "=" + value + ";";
      Add(text);
    };
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool AllOnWorker() {
    std::lock_guard lock(mutex_);
    return allOnWorker_;
  }

 private:
  // Listeners run on worker threads while the test thread reads, hence the lock. The %g format
  // drops trailing zeros, so times read "@3" and "@10.5".
  void Add(std::string text) {
    std::lock_guard lock(mutex_);
    char at[32];
    std::snprintf(at, sizeof at, "@%g", platform::ServiceClock::Instance().Now());
    events_.push_back(text + at);
    allOnWorker_ = allOnWorker_ && std::this_thread::get_id() != mainThread_;
  }
  std::thread::id mainThread_;
  std::mutex mutex_;
  std::vector<std::string> events_;
  // Starts true and stays false after one delivery on the main thread. With no deliveries it is
  // still true, so tests should also check the events.
  bool allOnWorker_ = true;
};

using Events = std::vector<std::string>;

class MessagingTest : public standins::DrivenClockTest {
 protected:
  Heard heard{mainThread};
};

TEST_F(MessagingTest, TheFirstSubscriptionStartsTheServiceAndTheTokenFollowsOnAWorker) {
  Clock().Advance(2);
  EXPECT_FALSE(Messaging::Started());
  Messaging::AddTokenReceivedListener(heard.Tokens());
  EXPECT_TRUE(Messaging::Started());
  // The service started at 2 and the token is due one second later, at 3; Advance takes a point in
  // time, not a step.
  Clock().Advance(2.9);
  EXPECT_TRUE(heard.Events().empty());
  EXPECT_FALSE(Messaging::Token().has_value());
  Clock().Advance(3);
  EXPECT_EQ(heard.Events(), (Events{"token:stand-in-registration-token@3"}));
  EXPECT_EQ(Messaging::Token(), "stand-in-registration-token");
  EXPECT_TRUE(heard.AllOnWorker());
}

TEST_F(MessagingTest, ConfiguredMessagesArriveAtTheirTimesAfterTheStart) {
  // The messages are listed out of time order on purpose. With the start at 10, the token is due
  // at 10.5, the second message at 11 and the first at 14.
  Messaging::Configure({.tokenDelay = 0.5,
                        .token = "tok",
                        .messages = {{.at = 4, .message = {.data = {{"k", "v"}}}},
                                     {.at = 1, .message = {.from = "/topics/news", .messageId = "m-7"}}}});
  Clock().Advance(10);
  Messaging::AddMessageReceivedListener(heard.Messages());
  Messaging::AddTokenReceivedListener(heard.Tokens());
  Clock().Advance(20);
  EXPECT_EQ(heard.Events(), (Events{"token:tok@10.5", "message:/topics/news/m-7/@11",
                                    "message:stand-in-sender/stand-in-message-1/k=v;@14"}));
}

TEST_F(MessagingTest, TestMessagesReachEveryListenerAndAListenerMaySendMore) {
  Messaging::AddMessageReceivedListener(heard.Messages("a."));
  bool replied = false;
  Messaging::AddMessageReceivedListener([&](const platform::firebase::MessageReceivedEventArgs& args) {
    // The reply reaches this listener too, so without the flag each reply would send another.
    if (replied) return;
    replied = true;
    // The delay counts from the moment of the call: the first message arrives at 0.5, so the reply
    // arrives at 1.5, within the same Advance.
    Messaging::SendTestMessage({.from = "echo", .messageId = "reply", .data = args.message.data}, 1);
  });
  Messaging::SendTestMessage({.from = "tester", .messageId = "first", .data = {{"n", "1"}}}, 0.5);
  Clock().Advance(5);
  EXPECT_EQ(heard.Events(), (Events{"a.message:tester/first/n=1;@0.5", "a.message:echo/reply/n=1;@1.5"}));
}

TEST_F(MessagingTest, WhatArrivesWhileNobodyListensIsHandedToTheFirstWhoDoes) {
  Messaging::AddMessageReceivedListener(heard.Messages("m."));
  const int tokenless = Messaging::AddTokenReceivedListener([](const auto&) {});
  // The listener leaves before the token is due at 1, so the token arrives unheard and is kept.
  Messaging::RemoveListener(tokenless);
  Clock().Advance(5);
  EXPECT_EQ(Messaging::Token(), "stand-in-registration-token");

  Messaging::AddTokenReceivedListener(heard.Tokens("late."));
  Messaging::AddTokenReceivedListener(heard.Tokens("later."));
  Clock().Advance(6);
  // Only the first late listener gets the kept token; the token is not received twice.
  EXPECT_EQ(heard.Events(), (Events{"late.token:stand-in-registration-token@5"}));
}

TEST_F(MessagingTest, MessagesWithoutAListenerWaitForOne) {
  Messaging::AddTokenReceivedListener(heard.Tokens());
  Messaging::SendTestMessage({.messageId = "early-1"}, 1);
  Messaging::SendTestMessage({.messageId = "early-2"}, 2);
  // Both messages fall due, at 1 and 2, while only a token listener exists. They are handed over
  // in order once a message listener joins, stamped 3.
  Clock().Advance(3);
  const int id = Messaging::AddMessageReceivedListener(heard.Messages());
  // Advancing to the present time runs what is already due, so the kept messages are delivered
  // before the listener is removed.
  Clock().Advance(3);
  Messaging::RemoveListener(id);
  Messaging::SendTestMessage({.messageId = "unheard"}, 0);
  Clock().Advance(4);
  EXPECT_EQ(heard.Events(),
            (Events{"token:stand-in-registration-token@1", "message:stand-in-sender/early-1/@3",
                    "message:stand-in-sender/early-2/@3"}));
}

TEST_F(MessagingTest, ResetDropsDeliveriesStillOnTheClock) {
  Messaging::AddTokenReceivedListener(heard.Tokens());
  Messaging::AddMessageReceivedListener(heard.Messages());
  Messaging::SendTestMessage({.messageId = "x"}, 0.5);
  // At this point the token and the message are both pending; neither may arrive later, and the
  // service counts as not started.
  Messaging::Reset();
  Clock().Advance(10);
  EXPECT_TRUE(heard.Events().empty());
  EXPECT_FALSE(Messaging::Started());
  EXPECT_FALSE(Messaging::Token().has_value());
}

}  // namespace
