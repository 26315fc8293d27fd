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

// Stores the key (an empty key removes it); FALSE when no store took it.
bool secret_api_key_store(const std::string &key);
// The stored key; std::nullopt when there is none or no store answers.
std::optional<std::string> secret_api_key_lookup();
