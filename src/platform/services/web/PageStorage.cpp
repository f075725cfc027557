/*
 * Keeps named text records through two JavaScript helpers, which use the browser's localStorage
 * or, when there is no window object, a node file. Both helpers answer with one tagged heap string
 * that TakeAnswer copies and frees, and ReadRecord and WriteRecord turn the copy into a result or
 * a StoreError. LoadOrCreateDeviceId builds on both: it returns a well-formed stored id, refuses a
 * malformed one, and otherwise draws and stores a new one.
 */
#include "platform/services/web/PageStorage.h"

#include <cstdlib>
#include <memory>
#include <random>

#include <emscripten.h>

#include <gloamrest/services/PreferenceStore.h>  // StoreError

namespace {

// Each answer is one malloc'd text whose first character says what it is:
// '0' no record, '1' the record follows, '2' an error message follows.
EM_JS(char*, gloam_storage_read, (const char* name), {
  var key = UTF8ToString(name);
  var answer;
  try {
    var text;
    if (typeof window === 'undefined') {
      var fs = require('fs');
      text = fs.existsSync(key) ? fs.readFileSync(key, 'utf8') : null;
    } else {
      text = window.localStorage.getItem('gloamrest:' + key);
    }
    // The tag keeps an empty record apart from an absent one: empty text answers "1", a missing
    // record "0".
    answer = text === null ? '0' : '1' + text;
  } catch (e) {
    answer = '2' + String(e && e.message ? e.message : e);
  }
  var size = lengthBytesUTF8(answer) + 1;
  var out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});

EM_JS(char*, gloam_storage_write, (const char* name, const char* text, int length), {
  var key = UTF8ToString(name);
  var value = UTF8ToString(text, length);
  var answer = '0';
  try {
    if (typeof window === 'undefined') {
      var fs = require('fs');
      var temporary = key + '.new';
      // Mode 384 is octal 600, so a newly created file can be read and written by its owner alone.
      var fd = fs.openSync(temporary, 'w', 384);
      try {
        fs.writeSync(fd, value);
        // The text must reach the disk before the rename makes it the record; otherwise a crash
        // could leave a partial file under the key.
        fs.fsyncSync(fd);
      } finally {
        fs.closeSync(fd);
      }
      fs.renameSync(temporary, key);
    } else {
      window.localStorage.setItem('gloamrest:' + key, value);
    }
  } catch (e) {
    answer = '2' + String(e && e.message ? e.message : e);
  }
  var size = lengthBytesUTF8(answer) + 1;
  var out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});

EM_JS(int, gloam_storage_is_node, (), { return typeof window === 'undefined' ? 1 : 0; });

std::string TakeAnswer(char* answer) {
  // The helpers allocate with _malloc, so free releases the answer, even if building the string
  // throws.
  std::unique_ptr<char, decltype(&std::free)> owned(answer, &std::free);
  return std::string(answer);
}

bool IsHexId(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

namespace gloam::page {

std::string DescribeRecord(const std::string& name) {
  return gloam_storage_is_node() ? "the file " + name : "the page's localStorage key gloamrest:" + name;
}

std::optional<std::string> ReadRecord(const std::string& name) {
  const std::string answer = TakeAnswer(gloam_storage_read(name.c_str()));
  if (answer.empty() || answer[0] == '0') return std::nullopt;
  if (answer[0] == '1') return answer.substr(1);
  throw StoreError("cannot read " + DescribeRecord(name) + ": " + answer.substr(1) +
                   "; allow the page's storage (or check the file's permissions) and start again");
}

void WriteRecord(const std::string& name, std::string_view text) {
  const std::string answer =
      TakeAnswer(gloam_storage_write(name.c_str(), text.data(), static_cast<int>(text.size())));
  if (!answer.empty() && answer[0] == '2')
    throw StoreError("cannot keep " + DescribeRecord(name) + ": " + answer.substr(1) +
                     "; free some of the page's storage (or the disk) and try again");
}

std::string LoadOrCreateDeviceId(const std::string& name) {
  if (const std::optional<std::string> stored = ReadRecord(name)) {
    // The id is stored with a line end, which has to go before the test for exactly 32 characters.
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (!IsHexId(id))
      throw StoreError(DescribeRecord(name) + " does not hold a device identifier (32 lowercase hex digits); "
                       "the secure entries are hashed with it, so restore it rather than remove it");
    return id;
  }
  // The random device reads the browser's (or node's) cryptographic source.
  std::random_device source;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  // 16 divides the device's 32-bit range evenly, so the remainder favours no digit.
  for (int i = 0; i < 32; ++i) id.push_back(kDigits[source() % 16]);
  // Stored before it is returned: if the write throws, no caller holds an id that the next start
  // could not find.
  WriteRecord(name, id + "\n");
  return id;
}

}  // namespace gloam::page
