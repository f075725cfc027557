#pragma once

#include <optional>
#include <string>
#include <string_view>

// The browser build's durable records: the page's localStorage (one key per
// record, under the "gloamrest:" prefix), or under node a file of that name,
// replaced whole so that a crash leaves the old text or the new one.
namespace gloam::page {

// The record's text; nothing when there is none. Throws StoreError when the
// storage cannot be read (storage switched off, a file that cannot be opened).
std::optional<std::string> ReadRecord(const std::string& name);
// Replaces the record. Throws StoreError when it cannot be kept (storage full
// or switched off, a file that cannot be written), naming the record.
void WriteRecord(const std::string& name, std::string_view text);
// Where a record lives, for messages: "the page's localStorage key ..." or the file.
std::string DescribeRecord(const std::string& name);

// The device identifier kept in the record `name`: 32 random lowercase hex
// digits made once. A record that holds anything else is a StoreError, never
// replaced, because secure entries are hashed with the id.
std::string LoadOrCreateDeviceId(const std::string& name);

}  // namespace gloam::page
