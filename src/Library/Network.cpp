// Network: the routine behind one exchange.
#include "Library/Network.h"

#include "Library/WebService.h"
#include "platform/core/Component.h"

#include <memory>

namespace Library {

namespace {

// Both parameters are taken by value, so they live in the routine's own frame after Request has
// returned. The exchange is sent once and its outcome reaches the listener once, as raw text.
platform::Routine exchangeRoutine(std::shared_ptr<platform::HttpRequest> exchange,
                                  std::function<void(const Network::Result&)> listener)
{
    exchange->Send();
    // Polled frame by frame: a temporary condition inside co_await is destroyed twice by GCC 12.
    while (!exchange->isDone())
        co_await platform::NextFrame{};
    Network::Result result;
    if (exchange->isSuccess())
        result.reponse = exchange->text();
    else
        result.error = exchange->error().empty() ? "unknown_error" : exchange->error();
    // Set for success and failure alike, so a listener sees the status next to the error.
    result.status = exchange->status();
    if (listener)
        listener(result);
}

} // namespace

// An empty listener is allowed: the exchange still runs and its result is dropped. The body is
// used for POST only.
platform::RoutineHandle Network::Request(platform::Behaviour& host, const std::string& url, Method method,
                                         std::function<void(const Result&)> listener,
                                         const platform::HttpForm& body)
{
    auto exchange = std::make_shared<platform::HttpRequest>(
        method == Method::POST ? platform::HttpRequest::Post(url, body) : platform::HttpRequest::Get(url));
    // The header and limits must be set before StartCoroutine, because the routine's first step is
    // Send.
    exchange->SetHeader("x-api-key", WebService::getApiKey());
    exchange->SetMaxBytes(LibrarySettings::Current().maxApiReplyBytes);
    exchange->SetStallTimeout(LibrarySettings::Current().apiStallSeconds);
    exchange->SetTimeout(LibrarySettings::Current().apiTimeoutSeconds);
    return host.StartCoroutine(exchangeRoutine(exchange, std::move(listener)));
}

} // namespace Library
