/*
 * Passes MIDI calls straight on to the kit through one MidiDevice object that has no state of its
 * own. The kit's reset runs Release at its kDevices step, which closes the device before dropping
 * the object.
 */
#include "audio/midi_device.h"

#include <memory>

#include "kit/sound/midi.h"
#include "kit/platform/resets.h"

namespace {
// A static inside a function is built on first use, so start-up order between source files does
// not matter.
std::unique_ptr<MidiDevice>& Holder() {
  static std::unique_ptr<MidiDevice> holder;
  return holder;
}
}  // namespace

MidiDevice& MidiDevice::Instance() {
  if (!Holder()) Holder() = std::make_unique<MidiDevice>();
  return *Holder();
}

void MidiDevice::Release() {
  if (!Holder()) return;
  Holder()->CloseDevice();
  Holder().reset();
}

int MidiDevice::OpenDevice() { return kit::OpenMidiDevice(); }
void MidiDevice::CloseDevice() { kit::CloseMidiDevice(); }
int MidiDevice::AddListFromFile(const std::string& path, int id) {
  return kit::RegisterMidiFile(path, id);
}
void MidiDevice::Play(int id) { kit::PlayMidi(id); }
void MidiDevice::Stop() { kit::StopMidi(); }
void MidiDevice::SetMasterVolume(int volume) { kit::SetMidiMasterVolume(volume); }

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith midiDeviceReset{kit::ResetStep::kDevices, [] {
  MidiDevice::Release();
}};
}  // namespace
