// The exchange-rate service's access key in the desktop's secret store.
#pragma once

#include <optional>
#include <string>

enum class SecretStoreMode {
  System,       // the desktop's secret service, when one answers
  Memory,       // tests: an always-available store inside the process
  Unavailable,  // no store (portable build, tests)
};

void secret_store_mode_set(SecretStoreMode mode);
SecretStoreMode secret_store_mode_get();

// TRUE when a store answers (for System: a session bus and a secret service).
bool secret_store_available();

// What the store holds is asked at most once a run and remembered, with
// what is stored after it: neither call below reaches the store for a key
// it already holds.

// Stores the key (an empty key removes it); FALSE when no store took it.
bool secret_api_key_store(const std::string &key);
// The stored key; std::nullopt when there is none or no store answers.
std::optional<std::string> secret_api_key_lookup();
// Tells what the store holds without asking it (the preferences file says
// whether it holds a key).
void secret_api_key_known(const std::optional<std::string> &key);
// Tests: lookups and stores that reached the store since the mode was set;
// forgetting what the store holds, as a new run does (the store keeps it).
int secret_store_calls();
void secret_store_forget();
