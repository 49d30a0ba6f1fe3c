/*
 * Reads text in pieces through one template, ReadPiece, fed either by an open stream or by bytes
 * in memory. Open files live in a map keyed by handle; the map owns each stream, so erasing the
 * entry closes the file. An unknown handle reads as an ended, empty file. Neither the map nor the
 * handle counter is locked, so callers on several threads must take turns.
 */
#include "kit/platform/text_file.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace kit {
namespace {

// One reading rule for files and for bytes in memory: Source gives Get() and
// Peek(), both -1 at the end.
template <class Source>
std::string ReadPiece(Source& source) {
  std::string line;
  // The size is checked before a byte is taken, so a line of exactly 255 bytes stops with its CR
  // LF unread, and the next call returns an empty line.
  while (line.size() < kTextLinePiece) {
    const int c = source.Get();
    if (c < 0) break;
    if (c == '\r' && source.Peek() == '\n') {
      source.Get();
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  return line;
}

struct FileSource {
  std::ifstream stream;
  int Get() {
    const auto c = stream.get();
    return c == std::ifstream::traits_type::eof() ? -1 : static_cast<unsigned char>(c);
  }
  int Peek() {
    const auto c = stream.peek();
    return c == std::ifstream::traits_type::eof() ? -1 : static_cast<unsigned char>(c);
  }
};

struct MemorySource {
  std::string_view bytes;
  // Refers to the caller's position, so what ReadPiece consumes carries over to the next call.
  std::size_t& pos;
  // Without the unsigned cast, a byte 0xFF could become -1 and pass for the end.
  int Get() { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : -1; }
  int Peek() const { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos]) : -1; }
};

int nextHandle = 1;
std::map<int, std::unique_ptr<FileSource>> files;

FileSource* Find(int handle) {
  auto it = files.find(handle);
  return it == files.end() ? nullptr : it->second.get();
}

}  // namespace

int OpenTextFile(const std::string& path) {
  // Only plain files: opening a pipe would wait for a writer that never comes.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return -1;
  auto file = std::make_unique<FileSource>();
  file->stream.open(path, std::ios::binary);
  if (!file->stream) return -1;
  const int handle = nextHandle++;
  files.emplace(handle, std::move(file));
  return handle;
}

bool IsEndOfTextFile(int handle) {
  FileSource* file = Find(handle);
  return !file || file->Peek() < 0;
}

std::string ReadTextLine(int handle) {
  FileSource* file = Find(handle);
  return file ? ReadPiece(*file) : std::string();
}

void CloseTextFile(int handle) { files.erase(handle); }

std::string NextTextLine(std::string_view bytes, std::size_t& pos) {
  MemorySource source{bytes, pos};
  return ReadPiece(source);
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) lines.push_back(NextTextLine(bytes, pos));
  return lines;
}

}  // namespace kit
