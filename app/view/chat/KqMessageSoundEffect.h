#pragma once

// The message sounds of the chat kit, played through the system sound service.
class KqMessageSoundEffect {
 public:
  static void playMessageReceivedSound();
  static void playMessageSentSound();
  static void playMessageReceivedAlert();
  static void playMessageSentAlert();
};
