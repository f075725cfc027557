#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gloam {

/// The per-install store of 32-bit integers, 32-bit floats and texts under text
/// keys. Reads of a missing key, or of a key held in another type, give the
/// caller's default.
///
/// What an implementation must do: keep one value of one type per key (a write replaces
/// the key's value and type); make each write outside a batch durable before it returns;
/// make a batch's writes reach the store together or not at all; throw StoreError, with a
/// message that names the file and says what to do, for anything it cannot read or write,
/// and for SetFloat of NaN; never crash on a damaged or edited file.
class PreferenceStore {
public:
  /// The three kinds of value a key can hold.
  enum class Type { Int, Float, Text };
  class Batch;
  /// One stored key with its type and value.
  struct Entry {
    /// The key, any text.
    std::string key;
    /// The kind of value held.
    Type type;
    /// The value, of that kind.
    std::variant<std::int32_t, float, std::string> value;
  };

  virtual ~PreferenceStore() = default;

  /// True when the key holds a value of any type.
  virtual bool HasKey(std::string_view key) const = 0;
  /// The value under the key, or `defaultValue` when it is missing or of another type.
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
  /// As GetInt.
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  /// As GetInt.
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;

  /// Stores the value under the key, replacing any value and type it held.
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  /// As SetInt; NaN throws StoreError and stores nothing.
  virtual void SetFloat(std::string_view key, float value) = 0;
  /// As SetInt.
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  /// Removes the key; a missing key: nothing.
  virtual void DeleteKey(std::string_view key) = 0;
  /// Removes every key.
  virtual void DeleteAll() = 0;
  /// Every write is already durable; Save flushes whatever the store batches.
  virtual void Save() = 0;

  /// All entries, sorted by key (for tools such as `gloamrest prefs list`).
  virtual std::vector<Entry> entries() const = 0;

  /// The three steps of a Batch; use the Batch, which pairs them. Begin inside
  /// an open batch joins it (its writes commit with the outermost one) and marks
  /// a point that Rollback returns to. Begin and Commit throw StoreError; a
  /// failed Commit has already rolled its writes back.
  virtual void BeginBatch() = 0;
  /// Ends the innermost batch; the outermost one stores its writes durably.
  virtual void CommitBatch() = 0;
  /// Undoes the innermost batch's writes; never throws.
  virtual void RollbackBatch() noexcept = 0;
};

/// The writes of one game operation (a purchase, a restore, a prize, a save):
/// they reach the store together or not at all, so that a crash at any instant
/// leaves the state from before the operation or the one after it.
///   { PreferenceStore::Batch batch{store}; store.SetInt(...); store.SetInt(...); }
/// The scope's end commits, unless an exception is leaving it: then the writes
/// made since it began are undone, and the exception goes on. A batch inside
/// another joins it: its writes are stored only when the outermost one commits, and
/// undoing it undoes only its own. The store must outlive the batch.
class PreferenceStore::Batch {
public:
  /// Begins the batch; throws StoreError when the store cannot start writing
  /// (another program holds the file's write lock past the store's wait).
  explicit Batch(PreferenceStore& store);
  /// Commits on a normal exit and may then throw StoreError (nothing of the
  /// batch was stored); rolls back while an exception unwinds through it.
  ~Batch() noexcept(false);
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  /// Commits now, for a caller that must know before the scope ends; throws
  /// StoreError, and the batch is then rolled back.
  void Commit();
  /// Undoes the writes made since the batch began, now.
  void Rollback() noexcept;

private:
  PreferenceStore* store_;
  int exceptionsAtStart_;
  bool open_ = true;
};

/// A store that cannot be opened, read or written (or a profile another engine holds).
/// The message names the file and says what to do.
class StoreError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace gloam
