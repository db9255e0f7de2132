vesk_tests(AssetBundleStoreTest.cpp)
