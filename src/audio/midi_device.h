#pragma once
// The holder through which every MIDI call is made. Instance() creates it on
// first use; Release() closes the device and forgets the holder.
#include <string>

class MidiDevice {
 public:
  static MidiDevice& Instance();
  static void Release();

  int OpenDevice();  // 0 on success
  void CloseDevice();
  int AddListFromFile(const std::string& path, int id);  // 0 on success
  void Play(int id);
  void Stop();
  void SetMasterVolume(int volume);
};
