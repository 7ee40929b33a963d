// Document-link answers: any bytes decode without fault. Whatever loads,
// only the 19 kinds have bits, a kind that exists is also present, and a
// second reading of the same answer appends its parameter records.
#include "FuzzSupport.h"

#include "attachments/core/CLinksResponse.h"
#include "common/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = qv::fuzz::scratchFolder(QStringLiteral("links"));
    const QString path = folder + QStringLiteral("/answer.xml");
    if (!qv::test::writeFile(path, qv::fuzz::bytes(data, size)))
        return 0;

    CLinksResponse response;
    const int first = response.ParseAnswer(path);
    const quint32 kinds = (1u << CLinkPaths::kKinds) - 1;
    qv::fuzz::check((response.m_paths.m_presentMask & ~kinds) == 0, "only the known kinds are present");
    qv::fuzz::check((response.m_paths.m_existsMask & ~response.m_paths.m_presentMask) == 0,
                    "a kind that exists is present");
    const size_t params = response.m_params.size();
    const int second = response.ParseAnswer(path);
    qv::fuzz::check(first == second, "the same bytes answer the same");
    qv::fuzz::check(response.m_params.size() == (first == 1 ? 2 * params : params), "parameters are appended");
    return 0;
}
