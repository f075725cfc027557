/*
 * Guards the table of stored keys against slips made when a row is added: names must be unique,
 * lookups exact, and the separate list of secure names in step with the rows marked secure.
 */
#include <gloamrest/economy/StoredKeys.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(StoredKeys, EveryKeyIsListedOnceAndFoundByName) {
  std::set<std::string_view> names;
  for (const keys::StoredKey& key : keys::All) {
    // Inserting into the set fails on a repeated name, which is how a duplicate row is noticed.
    EXPECT_TRUE(names.insert(key.name).second) << key.name;
    ASSERT_NE(keys::Find(key.name), nullptr) << key.name;
    // Addresses are compared, so Find has to return the row of the table itself and not a copy or
    // another row of the same name.
    EXPECT_EQ(keys::Find(key.name), &key);
  }
  EXPECT_EQ(keys::Find("Coins"), nullptr);  // names are exact, case included
  EXPECT_EQ(keys::Find(""), nullptr);
}

TEST(StoredKeys, TheSecureListIsTheSecureRowsOfTheTable) {
  std::vector<std::string_view> secureRows;
  for (const keys::StoredKey& key : keys::All) {
    if (key.store == keys::Store::Secure) secureRows.push_back(key.name);
  }
  // The comparison includes order: a new secure row needs its name in keys::Secure at the matching
  // place.
  EXPECT_EQ(secureRows, std::vector<std::string_view>(keys::Secure.begin(), keys::Secure.end()));
  // Secure entries hold numbers or texts, never native floats.
  for (const std::string_view name : keys::Secure) EXPECT_NE(keys::Find(name)->form, keys::Form::Float);
}

TEST(StoredKeys, FormsMatchHowTheGameReadsThem) {
  struct Case {
    std::string_view name;
    keys::Store store;
    keys::Form form;
  };
  // A sample from both stores and the three forms. Energy looks like a number but is kept as Text,
  // so it must be read with GetString.
  for (const Case& c : {Case{keys::Coins, keys::Store::Secure, keys::Form::Int},
                        Case{keys::Energy, keys::Store::Secure, keys::Form::Text},
                        Case{keys::RouletteSavedTime, keys::Store::Secure, keys::Form::Text},
                        Case{keys::EffectsOff, keys::Store::Plain, keys::Form::Int},
                        Case{keys::MainVolume, keys::Store::Plain, keys::Form::Float},
                        Case{keys::MusicVolume, keys::Store::Plain, keys::Form::Float},
                        Case{keys::ResolutionSelected, keys::Store::Plain, keys::Form::Text},
                        Case{keys::TimeRouletteLocal, keys::Store::Plain, keys::Form::Text}}) {
    SCOPED_TRACE(c.name);
    const keys::StoredKey* key = keys::Find(c.name);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->store, c.store);
    EXPECT_EQ(key->form, c.form);
  }
}

}  // namespace
