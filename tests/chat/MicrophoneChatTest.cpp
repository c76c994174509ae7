// The chat's press-to-talk over the desktop's microphone: SDL's disk driver stands for the sound
// card and hears a file of speech spoken by espeak-ng, so the voice message the station receives can
// be held against what was said.
#include "ChatSupport.h"

#include "lib/amr/AmrWaveConvert.h"
#include "support/AlertTaps.h"

#include "platform/foundation/Paths.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/SoundCapture.h"
#include "platform/ui/Alert.h"
#include "view/chat/AudioRecordPlay.h"
#include "view/chat/ConversationViewController.h"
#include "view/chat/HiRecordView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <thread>

// Linked, not only loaded by name: the program finds the sound library the way the application does.
extern "C" foundation::Result<media::SoundCaptureDevice*> tvapp_sound_open_capture(int, media::SoundCaptureSink, void*);

namespace microphone_chat_test {

using namespace chat_test;

constexpr int kDeviceRate = 48000;  // what the microphone asks SDL for; the disk driver gives it
constexpr int kMessageRate = 8000;

// The 16-bit samples and rate of a RIFF WAVE file's bytes.
struct Sound {
  int rate = 0;
  std::vector<int16_t> samples;
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

Sound readWave(const std::string& bytes) {
  Sound sound;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return sound;
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    return v;
  };
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    size_t size = le(at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 8 <= bytes.size()) sound.rate = int(le(body + 4, 4));
    if (id == "data") {
      // A streaming writer leaves the size open: the samples run to the end.
      size = std::min(size, bytes.size() - body);
      sound.samples.resize(size / 2);
      std::memcpy(sound.samples.data(), bytes.data() + body, sound.samples.size() * 2);
      break;
    }
    at = body + size + (size & 1);
  }
  return sound;
}

// The same sound at another rate (linear between samples: enough for a loudness envelope).
std::vector<int16_t> resampled(const Sound& sound, int rate) {
  const auto count = size_t(sound.seconds() * rate);
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double at = double(i) * sound.rate / rate;
    const auto k = size_t(at);
    const double f = at - double(k);
    const double a = sound.samples[std::min(k, sound.samples.size() - 1)];
    const double b = sound.samples[std::min(k + 1, sound.samples.size() - 1)];
    out[i] = int16_t(std::lround(a + (b - a) * f));
  }
  return out;
}

// Loudness in windows of 20 ms.
std::vector<double> envelope(const std::vector<int16_t>& samples, int rate) {
  const size_t window = size_t(rate / 50);
  std::vector<double> out;
  for (size_t at = 0; at + window <= samples.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
    out.push_back(std::sqrt(sum / double(window)));
  }
  return out;
}

// The best correlation of the spoken envelope with the heard one, shifted up to a second either way.
double bestCorrelation(const std::vector<double>& spoken, const std::vector<double>& heard) {
  double best = -1;
  for (int lag = -50; lag <= 50; ++lag) {
    std::vector<double> a, b;
    for (size_t i = 0; i < spoken.size(); ++i) {
      const long j = long(i) + lag;
      if (j < 0 || j >= long(heard.size())) continue;
      a.push_back(spoken[i]);
      b.push_back(heard[size_t(j)]);
    }
    if (a.size() < spoken.size() * 3 / 4) continue;
    const double ma = std::accumulate(a.begin(), a.end(), 0.0) / double(a.size());
    const double mb = std::accumulate(b.begin(), b.end(), 0.0) / double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      ab += (a[i] - ma) * (b[i] - mb);
      aa += (a[i] - ma) * (a[i] - ma);
      bb += (b[i] - mb) * (b[i] - mb);
    }
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

class MicrophoneChatTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    [[maybe_unused]] volatile auto soundLibrary = &tvapp_sound_open_capture;
    media::setCaptureBackend(media::CaptureBackend::Devices);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    // What an output would play goes to a file of the test's, not the working folder.
    ::setenv("SDL_DISKAUDIOFILE", folder.file("played.raw").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILEIN");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ChatTest::TearDown();
  }

  // Speech spoken by espeak-ng; the microphone hears it as the disk driver's input.
  Sound speak(const std::string& words) {
    const std::string wav = folder.file("speech.wav");
    const std::string command = "espeak-ng -w '" + wav + "' '" + words + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "espeak-ng is needed (scripts/install-deps.sh)";
    std::string bytes;
    EXPECT_TRUE(foundation::paths::readFile(wav, bytes));
    Sound spoken = readWave(bytes);
    const auto heard = resampled(spoken, kDeviceRate);
    const std::string raw(reinterpret_cast<const char*>(heard.data()), heard.size() * 2);
    EXPECT_TRUE(foundation::paths::writeFileAtomically(folder.file("microphone.raw"), raw));
    ::setenv("SDL_DISKAUDIOFILEIN", folder.file("microphone.raw").c_str(), 1);
    return spoken;
  }

  std::shared_ptr<ConversationViewController> openPressToTalk() {
    auto screen = std::make_shared<ConversationViewController>();
    screen->setChannel(7);
    nav = std::make_shared<ui::NavigationController>(screen);
    screen->setNav(nav);
    ui.window->setRootViewController(nav);
    ui.loop.drain();
    // The input bar's voice toggle opens the press-to-talk panel over the bar.
    EXPECT_TRUE(ui.driver.tap(screen->voiceBtn()));
    ui.window->layoutIfNeeded();
    return screen;
  }

  ui::Point holdButton() {
    auto* button = dynamic_cast<ui::Button*>(ui.driver.findControl("按住说话"));
    EXPECT_TRUE(button);
    return button ? button->convertPointToView({button->bounds().width() / 2, button->bounds().height() / 2}, nullptr)
                  : ui::Point{};
  }

  // Holds the finger while the panel's clock and the device run, until `done` holds (real seconds,
  // bounded), then lifts it.
  void holdWhile(const std::function<bool()>& done) {
    const ui::Point at = holdButton();
    ASSERT_TRUE(ui.driver.touchDown(at));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      ui.loop.advance(HiRecordView::kTick);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ui.loop.advance(HiRecordView::kTick);
    ui.driver.touchUp(at);
  }

  std::string alertText() const {
    auto alert = ui::AlertView::frontAlert();
    return alert ? alert->message() : std::string();
  }

  testing_support::TempDir folder;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(MicrophoneChatTest, PressToTalkOverSpeechSendsThatSpeech) {
  const Sound spoken = speak("one two three, four five six");
  ASSERT_GT(spoken.seconds(), 1.5);
  loginAsSample();
  auto screen = openPressToTalk();
  // Held until the microphone has delivered the words and half a second of the quiet after them.
  holdWhile([&] {
    auto* microphone = AudioRecordPlay::sharedInstance().recorder();
    return microphone && microphone->currentTime() >= spoken.seconds() + 0.5;
  });
  ASSERT_TRUE(ui.loop.runUntil([&] { return funRequests("/message/postvoice").size() == 1; }, 60));
  // The station's thanks comes below the voice message: no reply is left on its way.
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 2; }, 60));
  const auto voice = funRequests("/message/postvoice");
  ASSERT_EQ(voice[0].files.size(), 1u);
  const std::string amrBytes = voice[0].files[0].content;
  ASSERT_EQ(amrBytes.substr(0, 6), "#!AMR\n");
  auto wave = amrDataToWave(amrBytes);
  ASSERT_TRUE(wave);
  const Sound heard = readWave(*wave);
  ASSERT_EQ(heard.rate, kMessageRate);

  // As long as what was held, and its length said in whole seconds of what the device delivered.
  EXPECT_NEAR(heard.seconds(), spoken.seconds() + 0.5, 0.4);
  const int length = std::stoi(foundation::jsonString(voice[0].params, "length"));
  EXPECT_EQ(length, int(heard.seconds())) << heard.seconds();
  // Its loudness rises and falls with the words: a tone's stays level.
  const auto spokenEnvelope = envelope(resampled(spoken, kMessageRate), kMessageRate);
  const auto heardEnvelope = envelope(heard.samples, kMessageRate);
  EXPECT_GT(bestCorrelation(spokenEnvelope, heardEnvelope), 0.8);
  Sound tone{kMessageRate, {}};
  for (int i = 0; i < int(heard.samples.size()); ++i)
    tone.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * 440 * i / kMessageRate)));
  EXPECT_LT(bestCorrelation(spokenEnvelope, envelope(tone.samples, kMessageRate)), 0.3);
  // The words are heard at their level, not silence.
  const double loudest = *std::max_element(heardEnvelope.begin(), heardEnvelope.end());
  const double spokenLoudest = *std::max_element(spokenEnvelope.begin(), spokenEnvelope.end());
  EXPECT_GT(loudest, spokenLoudest * 0.5);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(MicrophoneChatTest, AMicrophoneThatCannotBeOpenedIsSaidAndNothingIsSent) {
  // The disk driver's input is missing: the device refuses to open, as a busy or absent one does.
  ::setenv("SDL_DISKAUDIOFILEIN", folder.file("no-such-microphone.raw").c_str(), 1);
  loginAsSample();
  auto screen = openPressToTalk();
  holdWhile([&] { return !ui::AlertView::visibleAlerts().empty(); });
  EXPECT_EQ(alertText(), HiRecordView::kMicrophoneText);
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"好的"}));
  ui.loop.runUntil([] { return false; }, 1);
  EXPECT_TRUE(funRequests("/message/postvoice").empty());
  EXPECT_EQ(screen->messageArray().size(), 0u);
  auto* recorder = AudioRecordPlay::sharedInstance().recorder();
  ASSERT_TRUE(recorder);
  EXPECT_FALSE(foundation::paths::exists(recorder->path())) << "nothing heard is kept";
  testing_support::closeAlerts();
}

}  // namespace microphone_chat_test
