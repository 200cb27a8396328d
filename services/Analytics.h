// The analytics client: screens record that they were viewed. The local client writes one log
// line per screen view and sends nothing anywhere; a build with a real analytics service installs
// its own client.
#pragma once

#include <string>
#include <vector>

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void LogScreen(const std::string& screenName) = 0;

    // The client in use; the local one unless another has been installed.
    static AnalyticsClient& Current();
    static void Install(AnalyticsClient* client);
};

class LocalAnalytics : public AnalyticsClient {
public:
    void LogScreen(const std::string& screenName) override;
    // The screen views recorded so far, oldest first.
    const std::vector<std::string>& screens() const { return screens_; }

private:
    std::vector<std::string> screens_;
};
