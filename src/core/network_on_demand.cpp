#include "core/network_on_demand.h"

namespace kelvora {

QNetworkAccessManager& NetworkOnDemand::get()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        if (m_redirects)
            m_manager->setRedirectPolicy(*m_redirects);
    }
    return *m_manager;
}

} // namespace kelvora
