# Read by ctest after the discovered cases of test_engine_net are defined.
set(default_timeout_test
    "engine.WebRequestDefaultTimeout.AHangingHandshakeEndsInTheConnectTimeoutAfterTheDefault")
list(FIND test_engine_net_TESTS "${default_timeout_test}" default_timeout_at)
if(NOT default_timeout_at EQUAL -1)
    set_tests_properties("${default_timeout_test}" PROPERTIES LABELS slow TIMEOUT 120 COST 1000)
endif()
