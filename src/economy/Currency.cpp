/*
 * Holds a working copy of the stored coin balance for callers that check, change and save it in
 * separate steps. Add and Remove touch only the copy, and nothing reaches storage until Save; Give
 * does the whole round at once, drawing an award, showing it, adding it and saving.
 */
#include <gloamrest/economy/Currency.h>

#include <gloamrest/economy/CoinCap.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {

void Currency::Start() { currency = Safe::SafeInt(SecurePrefs::GetInt(keys::Coins)); }

// Replaces the copy with the stored value, so changes not yet saved are lost.
void Currency::GetPrefs() { currency = Safe::SafeInt(SecurePrefs::GetInt(keys::Coins)); }

std::int32_t Currency::Count() { return currency.GetValue(); }

bool Currency::IsCanAdd(int count) { return coincap::CanAdd(maxValue, currency.GetValue(), count); }

bool Currency::IsCanRemove(int count) { return coincap::CanRemove(currency.GetValue(), count); }

// Applies the whole count or nothing: a refused count is not trimmed to fit.
void Currency::Add(int count) {
  if (!IsCanAdd(count)) return;
  currency = Safe::SafeInt(currency.GetValue() + count);
}

void Currency::Remove(int count) {
  if (!IsCanRemove(count)) return;
  currency = Safe::SafeInt(currency.GetValue() - count);
}

void Currency::Save() { SecurePrefs::SetInt(keys::Coins, currency.GetValue()); }

void Currency::Give() { Calculate(); }

void Currency::Calculate() {
  const int award = gloam::Random::Range(1, 3);
  if (text != nullptr) text->text = std::to_string(award);
  Add(award);
  Save();
}

void Currency::Reflect(gloam::TypeBuilder<Currency>& t) {
  t.Field("text", &Currency::text)
      .Method("GetPrefs", &Currency::GetPrefs)
      .Method("Add", &Currency::Add)
      .Method("Remove", &Currency::Remove)
      .Method("Save", &Currency::Save)
      .Method("Give", &Currency::Give);
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::Currency, "GUIScripts::Currency");
