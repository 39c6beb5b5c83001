# Every embedded item: name and length in bytes. The name is the C++ name in
# catalogue.h, the file name the generator writes and the file name looked up in
# VESTA_VENDOR_DIR. Keep in step with catalogue.h and catalogue.cpp.
set(VESTA_IMAGE_ITEMS
    # Control panel
    PanelImage702=132487
    PanelImage703=145711
    PanelImage704=132811
    PanelImage701=132471
    PanelImage702_brevano=132363
    PanelImage703_brevano=145711
    PanelImage704_brevano=132687
    PanelImage701_brevano=132347
    PanelImage702_kelda=132141
    PanelImage703_kelda=145647
    PanelImage704_kelda=132465
    PanelImage701_kelda=132125
    BootImage=65536
    LegacyUpdater=3411456
    ImageScrambleTable=256
    IconTable=2100
    # Proximity readers
    FlushReaderNewBoot=65536
    FlushReaderNewBoot_brevano=65536
    FlushReaderNewBoot_kelda=65536
    FlushReaderOldBoot=65536
    FlushReaderOldBoot_brevano=65536
    FlushReaderOldBoot_kelda=65536
    FlushReaderKernel=65536
    WallReaderNewBoot=65536
    WallReaderNewBoot_brevano=65536
    WallReaderNewBoot_kelda=65536
    WallReaderOldBoot=65536
    WallReaderOldBoot_brevano=65536
    WallReaderOldBoot_kelda=65536
    WallReaderKernel=65536
    # Keypads
    BriskoNewBoot=65536
    BriskoNewBoot_brevano=65536
    BriskoNewBoot_kelda=65536
    BriskoOldBoot=65536
    BriskoOldBoot_brevano=65536
    BriskoOldBoot_kelda=65536
    QuilloNewBoot=65536
    QuilloNewBoot_brevano=65536
    QuilloNewBoot_kelda=65536
    QuilloOldBoot=65536
    QuilloOldBoot_brevano=65536
    QuilloOldBoot_kelda=65536
    TolmKbNewBoot=65536
    TolmKbNewBoot_brevano=65536
    TolmKbNewBoot_kelda=65536
    TolmKbOldBoot=65536
    TolmKbOldBoot_brevano=65536
    TolmKbOldBoot_kelda=65536
    TolmKbAltNewBoot=65536
    TolmKbAltNewBoot_brevano=65536
    TolmKbAltNewBoot_kelda=65536
    TolmKbAltOldBoot=65536
    TolmKbAltOldBoot_brevano=65536
    TolmKbAltOldBoot_kelda=65536
    TolmKaNewBoot=65536
    TolmKaNewBoot_brevano=65536
    TolmKaNewBoot_kelda=65536
    TolmKaOldBoot=65536
    TolmKaOldBoot_brevano=65536
    TolmKaOldBoot_kelda=65536
    BriskoQuilloKernel=65536
    TolmKeypadKernel=65536
    # Expanders
    ExpanderImage=65536
    ExpanderImage_brevano=65536
    ExpanderImage_kelda=65536
    ExpanderKernel=65536
    # GSM communicator
    GsmFirstImage=81920
    GsmFirstImage_brevano=81920
    GsmFirstImage_kelda=81920
    GsmSecondImage=81920
    GsmSecondImage_brevano=81920
    GsmSecondImage_kelda=81920
    GsmOldHardwareImageA=65536
    GsmOldHardwareImageB=65536
    GsmFirstKernel=65536
    GsmSecondKernel=65536
    # Wireless transceiver
    TransceiverImage=65536
    TransceiverKernel=65536
    # Power card
    PowerCardImage=65536
    PowerCardKernel=65536
    # Sirens
    SirenImage=16384
    SirenKernel=546
    # Bus isolators
    IsolatorImage=8192
    IsolatorKernel=477
    # Power supplies
    PowerSupplyImageA=38416
    PowerSupplyImageB=38414
    # Voice board
    VoiceReferenceSet=4325376
    # Modems
    TelquoModemImage=65536
    TelquoModemKernel=2048
    StandardModemImage=65536
    StandardModemKernel=2048
    # Older network board
    NetvoraKLoader=1792
    NetvoraKFirmware=81920
    # Upgrade packages
    NetvoraRPackageQX104=3917090
    NetvoraRPackageQX103=3777818
    ArveloPackageG=1407487
    ArveloPackageS=1433500
    # Touch-screen keypad companion files
    OrbixManual=55842
    OrbixPicture25=1024
    OrbixPicture26=1024
    OrbixPicture27=1024
    OrbixPicture28=1024
    OrbixProxiLock=9229
    OrbixTastLock=8642
    OrbixStrings=36776
    OrbixApps=2654208
)
