// Exchange rates of the wallet's currencies from the configured web service:
// one synchronous HTTP GET of APIRateUrl with the query keys "access_key",
// "base" and "symbols", answered by a JSON object with "date" and "rates".
#pragma once

#include <cstdint>
#include <string>

#include <glib.h>

// Errors other than HTTP statuses carry code 0; an HTTP status outside
// 200..299 is the code, with the reason phrase as the message. Transport
// errors keep their own domain and code.
#define JV_RATES_ERROR (currency_rates_error_quark())
GQuark currency_rates_error_quark();

// Body sizes above this fail the update.
constexpr size_t JV_RATES_BODY_MAX = 1024 * 1024;

// The request address: APIRateUrl, "?", "access_key=<key>&" when the key is
// longer than 8 characters (URI-escaped), "base=<base code>&symbols=" and
// the codes of the other currencies joined by commas. Only codes of three
// letters A-Z are requested; empty when the base currency has no such code.
// The key comes from the secret store when it holds one, else from PREFS.
std::string currency_rates_url_build();

// Builds the address, performs the request (https only; plain http to a
// loopback host is allowed) and applies the rates. With a log, the masked
// address, the status, the reason and the body are appended to it. FALSE
// with *error set on failure; no rate changes then.
bool currency_rates_update_online(GError **error, GString *log);

// Applies the rates of a reply body; TRUE when at least one rate changed.
// A body that is no JSON object changes nothing and sets *error.
bool currency_rates_parse(const char *body, GError **error = nullptr);

// Sets rate and date of the currency with that ISO code (ASCII case-
// insensitive); TRUE, with one change counted, when the rate differed. A
// missing currency, or a rate that is not a finite number above 0, gives
// FALSE and changes nothing.
bool currency_rate_set(const char *code, double rate, uint32_t date);

// Seconds the service may stay silent before the request fails (30).
void currency_rates_timeout_set(unsigned seconds);
