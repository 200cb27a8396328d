/*
 * Hands out the installed client, or a logging one that is constructed on the first call of
 * Current.
 */
#include "services/AnalyticsClient.h"

#include "engine/core/Log.h"

namespace {
AnalyticsClient* installed = nullptr;
}  // namespace

AnalyticsClient& AnalyticsClient::Current() {
    static LogAnalyticsClient local;
    return installed ? *installed : local;
}

void AnalyticsClient::Install(AnalyticsClient* client) {
    installed = client;
}

void LogAnalyticsClient::LogScreen(const std::string& screenName) {
    QLOG_INFO("screen view: %s", screenName.c_str());
}
