/*
 * Builds a synthetic shop database by driving the real repository under a controllable clock, and
 * caches the result on disk. Generator opens a new database in a data folder. It creates
 * requisites, staff, suppliers and customers in one transaction, then the catalogue in batches of
 * a thousand, then plays each day of the plan in its own transaction: morning restock, shift,
 * sales spread over twelve hours, occasional returns, twice-monthly expenses and supplier
 * payments, cash collection and shift close. Item mirrors each product's stock so sales never ask
 * for more than is held, and low products are queued for the next morning's restock. cachedShop
 * reuses a folder only when its completion marker exists.
 */
#include "shop_generator.h"

#include "core/app_clock.h"
#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/database_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vildo::bench {

namespace {

// Bumped whenever the generator makes a different shop, so an old cache is not reused.
constexpr int generatorVersion = 2;
// Presence of this file is the only sign a cached folder finished. It holds sales, returns,
// receipts and seconds, separated by spaces.
const QString completeMarker = QStringLiteral("shop-complete.txt");

// A kind of goods, with what it costs in a Russian grocery in 2026: its variants, the pack its name ends
// with and the price of one in whole roubles, and for goods also sold loose the price of a kilogram (0:
// never). Milk takes the common qualifiers below, so the large shop keeps the names its search is timed on.
struct Kind
{
    QString noun;
    QStringList variants;
    QString pack;
    // low and high are inclusive bounds passed to _uniform, in whole roubles.
    int low;
    int high;
    // A kind is sold loose only when kiloHigh is above zero; see the weighed test in _products.
    int kiloLow = 0;
    int kiloHigh = 0;
};
// Product i takes kind i % 25. Milk, the only kind with no variants, takes qualifiers instead. For
// example, i = 17 lands on dumplings with a kilo price, and 17 % 10 == 7, so it is sold by weight.
const QList<Kind> kinds{
    {u"Молоко"_s, {}, u"930 мл"_s, 80, 120},
    {u"Кефир"_s, {u"1%"_s, u"2,5%"_s, u"3,2%"_s, u"обезжиренный"_s, u"фермерский"_s}, u"900 мл"_s, 75, 115},
    {u"Сыр"_s,
     {u"Российский"_s, u"Голландский"_s, u"Гауда"_s, u"Маасдам"_s, u"сливочный"_s, u"Пошехонский"_s},
     u"200 г"_s,
     170,
     320,
     700,
     1200},
    {u"Хлеб"_s,
     {u"Бородинский"_s, u"пшеничный"_s, u"ржаной"_s, u"на закваске"_s, u"с отрубями"_s, u"нарезной"_s},
     u"400 г"_s,
     40,
     80},
    {u"Чай"_s,
     {u"чёрный"_s, u"зелёный"_s, u"с бергамотом"_s, u"с чабрецом"_s, u"травяной"_s},
     u"100 пакетиков"_s,
     150,
     450},
    {u"Кофе"_s, {u"молотый"_s, u"в зёрнах"_s, u"растворимый"_s, u"арабика молотый"_s}, u"250 г"_s, 350, 750},
    {u"Сахар"_s, {u"песок"_s, u"тростниковый"_s, u"рафинад"_s}, u"1 кг"_s, 75, 110, 70, 100},
    {u"Мука"_s,
     {u"пшеничная высшего сорта"_s, u"пшеничная первого сорта"_s, u"ржаная"_s, u"блинная"_s},
     u"2 кг"_s,
     90,
     160},
    {u"Гречка"_s,
     {u"ядрица"_s, u"продел"_s, u"зелёная"_s, u"ядрица отборная"_s},
     u"900 г"_s,
     90,
     150,
     100,
     160},
    {u"Рис"_s,
     {u"круглозёрный"_s, u"длиннозёрный"_s, u"басмати"_s, u"жасмин"_s, u"пропаренный"_s},
     u"900 г"_s,
     90,
     170,
     100,
     170},
    {u"Макароны"_s,
     {u"спагетти"_s, u"рожки"_s, u"перья"_s, u"ракушки"_s, u"вермишель"_s},
     u"450 г"_s,
     55,
     130},
    {u"Масло"_s,
     {u"сливочное 82,5%"_s, u"сливочное 72,5%"_s, u"крестьянское"_s, u"топлёное"_s},
     u"180 г"_s,
     170,
     290},
    {u"Сок"_s,
     {u"яблочный"_s, u"апельсиновый"_s, u"томатный"_s, u"вишнёвый"_s, u"мультифрукт"_s},
     u"1 л"_s,
     110,
     190},
    {u"Печенье"_s,
     {u"овсяное"_s, u"сахарное"_s, u"с шоколадом"_s, u"затяжное"_s},
     u"300 г"_s,
     70,
     180,
     250,
     450},
    {u"Конфеты"_s,
     {u"шоколадные"_s, u"с орехами"_s, u"желейные"_s, u"ирис"_s},
     u"200 г"_s,
     150,
     350,
     500,
     1200},
    {u"Шоколад"_s, {u"молочный"_s, u"горький 70%"_s, u"с орехами"_s, u"белый"_s}, u"90 г"_s, 80, 190},
    {u"Колбаса"_s,
     {u"Докторская"_s, u"Молочная"_s, u"сервелат"_s, u"Краковская"_s},
     u"400 г"_s,
     250,
     520,
     600,
     1300},
    {u"Пельмени"_s,
     {u"Сибирские"_s, u"домашние"_s, u"из говядины"_s, u"с курицей"_s},
     u"800 г"_s,
     250,
     480,
     450,
     700},
    {u"Йогурт"_s,
     {u"с клубникой"_s, u"с черникой"_s, u"натуральный"_s, u"с персиком"_s},
     u"270 г"_s,
     55,
     110},
    {u"Мёд"_s, {u"липовый"_s, u"цветочный"_s, u"гречишный"_s}, u"250 г"_s, 250, 480},
    // Household goods.
    {u"Мыло жидкое"_s, {u"с алоэ"_s, u"с лимоном"_s, u"ромашка"_s}, u"500 мл"_s, 100, 250},
    {u"Порошок стиральный"_s, {u"автомат"_s, u"для цветного"_s, u"детский"_s}, u"2,4 кг"_s, 300, 600},
    {u"Средство для посуды"_s, {u"с лимоном"_s, u"алоэ вера"_s, u"яблоко"_s}, u"450 мл"_s, 100, 220},
    {u"Бумага туалетная"_s, {u"двухслойная"_s, u"трёхслойная"_s}, u"8 рулонов"_s, 180, 420},
    {u"Губки для посуды"_s, {u"поролоновые"_s, u"с абразивом"_s}, u"5 шт."_s, 100, 180},
};
// Used only for kinds without variants, indexed by (i / 20) % 20 through productQualifier.
const QStringList qualifiers{
    u"с ванилью"_s,         u"без сахара"_s,    u"с орехами"_s,     u"с малиной"_s,     u"с клубникой"_s,
    u"с лимоном"_s,         u"с мёдом"_s,       u"с корицей"_s,     u"с изюмом"_s,      u"без глютена"_s,
    u"из цельного зерна"_s, u"на закваске"_s,   u"в вакууме"_s,     u"в стекле"_s,      u"в фольге"_s,
    u"по-домашнему"_s,      u"по-деревенски"_s, u"высшего сорта"_s, u"первого сорта"_s, u"для детей"_s,
};
const QStringList brands{
    u"Весна"_s,           u"Дружба"_s,     u"Алёнка"_s,     u"Берёзка"_s,   u"Заря"_s,
    u"Родные просторы"_s, u"Ёлочка"_s,     u"Снегурочка"_s, u"Сударыня"_s,  u"Хуторок"_s,
    u"Кубань"_s,          u"Волга"_s,      u"Урал"_s,       u"Байкал"_s,    u"Тайга"_s,
    u"Ладога"_s,          u"Онега"_s,      u"Сибирь"_s,     u"Приволье"_s,  u"Добрыня"_s,
    u"Здравушка"_s,       u"Крестьянка"_s, u"Медведь"_s,    u"Лукоморье"_s, u"Жар-птица"_s,
};
const QStringList firstNames{u"Анна"_s,  u"Борис"_s,  u"Вера"_s,   u"Глеб"_s,   u"Дарья"_s,
                             u"Егор"_s,  u"Жанна"_s,  u"Зоя"_s,    u"Игорь"_s,  u"Кирилл"_s,
                             u"Лидия"_s, u"Марина"_s, u"Никита"_s, u"Ольга"_s,  u"Павел"_s,
                             u"Раиса"_s, u"Сергей"_s, u"Тамара"_s, u"Ульяна"_s, u"Фёдор"_s};
const QStringList lastNames{u"Иванов"_s,  u"Смирнов"_s, u"Кузнецов"_s, u"Попов"_s,   u"Соколов"_s,
                            u"Лебедев"_s, u"Козлов"_s,  u"Новиков"_s,  u"Морозов"_s, u"Волков"_s};

// "Анна Иванова", "Борис Смирнов".
QString personName(int first, int last)
{
    const QString given = firstNames[first % firstNames.size()];
    // A given name ending in а or я marks a woman, and her surname gets the feminine ending.
    const bool female = given.endsWith(u'а') || given.endsWith(u'я');
    return given + u' ' + lastNames[last % lastNames.size()] + (female ? u"а"_s : QString());
}

QString ean13(qint64 serial)
{
    // Twelve digits are the fixed prefix plus the serial padded to nine. The check digit weights
    // the digits 1, 3, 1, 3… from the left. For serial 1: 4·1 + 6·3 + 1·3 = 25, so the check digit
    // is (10 − 5) % 10 = 5, giving 4600000000015.
    QString digits = QStringLiteral("460") + QString::number(serial).rightJustified(9, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).digitValue()) * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

// What the generator knows about a product, so it never asks the shop for more than it holds.
struct Item
{
    Product product;
    // The generator's running count of what the shop holds, kept in step with every sale, return
    // and receipt it posts.
    double stock = 0;
    // Restock level: stock below a third of it queues the product, and a receipt refills it to one
    // and a half times target.
    double target = 0;
    bool weighed = false;
    // Set while the product waits in m_restock, so it is queued at most once until restocked.
    bool queued = false;
    // Index into m_suppliers, not a database id.
    int supplier = 0;
};

class Generator
{
public:
    Generator(const QString& dataFolder, const ShopPlan& plan, const Progress& progress)
        : m_plan(plan), m_progress(progress), m_random(20261201)
    {
        const QDateTime start = plan.end.addDays(-plan.days);
        // The clock starts at 09:00 the day before the first trading day, so setup and catalogue
        // are dated before any sale.
        m_clock = std::make_shared<FixedClock>(start.addDays(-1).addSecs(9 * 3600));
        DatabaseOptions options;
        // The older data folder is looked for in the home folder: never the real one.
        options.homeFolder = dataFolder;
        // The first employee becomes the initial administrator, which is why _employees skips
        // index 0.
        options.initialAdminPin = shopEmployees().first().pin;
        options.clock = m_clock;
        m_database = DatabaseService::open(dataFolder, options);
        // A large page cache keeps two years of sales from waiting on the disk; the data stay the same.
        m_database->connection().execute(QStringLiteral("PRAGMA cache_size = -262144"));
        m_repo = std::make_unique<VildoRepository>(*m_database, m_clock);
        m_result.dataFolder = dataFolder;
        m_result.databasePath = m_database->databasePath();
    }

    GeneratedShop run()
    {
        QElapsedTimer timer;
        timer.start();
        m_repo->login(shopEmployees().first().pin);
        // Setup runs in one transaction; the catalogue and each day run in their own.
        m_database->transaction([&] {
            ShopRequisites requisites = m_repo->shopRequisites();
            requisites.shopName = QStringLiteral("Магазин «Берёзка»");
            m_repo->saveShopRequisites(requisites);
            _employees();
            _suppliers();
            _customers();
        });
        _products();
        _say(QStringLiteral("каталог готов: %1 товаров, %2 с")
                 .arg(m_items.size())
                 .arg(timer.elapsed() / 1000.0));
        const QDateTime start = m_plan.end.addDays(-m_plan.days);
        for (int day = 0; day < m_plan.days; ++day) {
            // Cumulative rounding makes the days sum exactly to plan.sales. For example, 10 sales
            // over 3 days give 3, 3 and 4.
            const int salesToday = int(qint64(m_plan.sales) * (day + 1) / m_plan.days -
                                       qint64(m_plan.sales) * day / m_plan.days);
            m_database->transaction([&] { _day(start.addDays(day), day, salesToday); });
            if ((day + 1) % 30 == 0 || day + 1 == m_plan.days)
                _say(QStringLiteral("день %1 из %2: %3 продаж, %4 с")
                         .arg(day + 1)
                         .arg(m_plan.days)
                         .arg(m_result.sales)
                         .arg(timer.elapsed() / 1000.0));
        }
        // Logs the repository out once generation ends.
        m_repo->clearActor();
        m_result.seconds = timer.elapsed() / 1000.0;
        return m_result;
    }

private:
    void _say(const QString& text)
    {
        if (m_progress)
            m_progress(text);
    }

    int _uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    double _unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }
    // A few goods sell most: the index of a product drawn with a long tail.
    int _popularIndex()
    {
        // Raising a uniform draw to 2.5 piles picks near index 0: u = 0.5 gives 0.177, so index 53
        // of 300. The min guards against u reaching 1.
        return std::min(int(m_items.size()) - 1, int(m_items.size() * std::pow(_unit(), 2.5)));
    }

    void _employees()
    {
        const PermissionSet cashierRights{Permission::sell, Permission::returns, Permission::cash,
                                          Permission::giveDiscount, Permission::stockDocuments};
        const QList<ShopEmployee>& people = shopEmployees();
        // Index 0 already exists as the initial administrator. Only cashiers go to m_cashiers,
        // which _day rotates through.
        for (qsizetype i = 1; i < people.size(); ++i) {
            const Employee saved = m_repo->saveEmployee(
                std::nullopt, people[i].name, people[i].administrator ? PermissionSet() : cashierRights,
                people[i].pin, people[i].administrator ? EmployeeRole::administrator : EmployeeRole::cashier);
            if (!people[i].administrator)
                m_cashiers.append({saved.id(), people[i].pin});
        }
    }

    void _suppliers()
    {
        for (int i = 0; i < m_plan.suppliers; ++i) {
            // Every third supplier is a sole trader; the others get a brand name and a number that
            // keeps names distinct.
            const QString name =
                i % 3 == 0 ? QStringLiteral("ИП %1").arg(personName(i, i / 20))
                           : QStringLiteral("ООО «%1-%2»").arg(brands[i % brands.size()]).arg(i + 1);
            m_suppliers.append(m_repo
                                   ->saveSupplier(std::nullopt, name, QString(),
                                                  QStringLiteral("+7 900 %1").arg(1000000 + i))
                                   .id());
        }
    }

    void _customers()
    {
        for (int i = 0; i < m_plan.customers; ++i) {
            m_repo->saveCustomer(std::nullopt, QStringLiteral("%1 №%2").arg(personName(i, i / 20)).arg(i + 1),
                                 QStringLiteral("+7 901 %1").arg(1000000 + i), QString(),
                                 QStringLiteral("ул. Садовая, %1").arg(i % 200 + 1), i % 10 == 0 ? 5.0 : 0.0,
                                 Money::zero(), QString());
        }
    }

    void _products()
    {
        const int count = m_plan.products;
        // Lines a day, and a week of each product's share of them on the shelf.
        const double linesPerDay = 3.0 * m_plan.sales / std::max(1, m_plan.days);
        for (int first = 0; first < count; first += 1000) {
            m_database->transaction([&] {
                for (int i = first; i < std::min(count, first + 1000); ++i) {
                    // _popularIndex gives index < k with probability (k/n)^0.4, so this difference
                    // is exactly product i's expected share of sale lines.
                    const double share = std::pow((i + 1.0) / count, 0.4) - std::pow(double(i) / count, 0.4);
                    const Kind& kind = kinds[i % kinds.size()];
                    const bool weighed = i % 10 == 7 && kind.kiloHigh > 0;
                    Item item;
                    item.weighed = weighed;
                    // Two weeks of expected lines, at least 10. For the small plan, product 0 has
                    // share ≈ 0.102 and 300 lines a day, so ceil(7·300·0.102·2) = 429.
                    item.target = std::max(10.0, std::ceil(7 * linesPerDay * share * 2));
                    item.stock = item.target;
                    // Suppliers are assigned round robin.
                    item.supplier = i % m_suppliers.size();
                    ProductFields fields;
                    fields.name =
                        QStringLiteral("%1 %2 «%3» %4")
                            .arg(kind.noun,
                                 kind.variants.isEmpty() ? productQualifier((i / 20) % 20)
                                                         : kind.variants[(i / 20) % kind.variants.size()],
                                 brands[(i / 400) % brands.size()],
                                 weighed ? QStringLiteral("на развес") : kind.pack);
                    fields.barcode = ean13(i + 1);
                    fields.sku = QStringLiteral("АРТ-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
                    fields.category = kind.noun;
                    fields.unit = weighed ? QStringLiteral("кг") : QStringLiteral("шт");
                    // Shop prices end in ,90: 89,90 ₽.
                    const qint64 price = qint64(weighed ? _uniform(kind.kiloLow, kind.kiloHigh)
                                                        : _uniform(kind.low, kind.high)) *
                                             100 -
                                         10;
                    fields.price = Money::fromMinor(price);
                    // Cost is 70 % and wholesale 85 % of price; every tenth product gets a floor
                    // of 80 %. Integer division truncates: 8990·7/10 = 6293.
                    fields.cost = Money::fromMinor(price * 7 / 10);
                    fields.wholesalePrice = Money::fromMinor(price * 85 / 100);
                    fields.minPrice = i % 10 == 3 ? Money::fromMinor(price * 8 / 10) : Money::zero();
                    fields.stock = item.stock;
                    fields.minStock = std::floor(item.target / 4);
                    fields.manufacturer = brands[(i / 400) % brands.size()];
                    fields.country = QStringLiteral("Россия");
                    item.product = m_repo->saveProduct(fields);
                    // Maps database id to position in m_items, so returns can find the item to
                    // credit.
                    m_index.insert(item.product.id(), int(m_items.size()));
                    m_items.append(item);
                }
            });
        }
    }

    void _restock()
    {
        // QMap keeps suppliers in ascending order, so receipts are posted in a repeatable order.
        QMap<int, QList<int>> bySupplier;
        for (int index : std::as_const(m_restock))
            bySupplier[m_items[index].supplier].append(index);
        m_restock.clear();
        for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it) {
            // Each receipt document holds at most 40 lines.
            for (qsizetype first = 0; first < it.value().size(); first += 40) {
                QList<DocumentLine> lines;
                for (int index : it.value().mid(first, 40)) {
                    Item& item = m_items[index];
                    const double quantity =
                        item.target - std::floor(item.stock) + std::floor(item.target / 2);
                    lines.append({item.product, quantity, item.product.costMoney()});
                    item.stock += quantity;
                    item.queued = false;
                }
                m_repo->createDocument(lines, QStringLiteral("Поставка"), m_suppliers[it.key()], std::nullopt,
                                       DocumentType::receipt);
                ++m_result.receipts;
            }
        }
    }

    double _takeQuantity(Item& item)
    {
        double wanted = 1;
        if (item.weighed) {
            // 200 g to a kilo and a half.
            wanted = _uniform(4, 30) * 0.05;
        } else {
            const int roll = _uniform(1, 10);
            // One piece 70 % of the time, two 20 %, three to five 10 %.
            wanted = roll <= 7 ? 1 : roll <= 9 ? 2 : _uniform(3, 5);
        }
        // Capped at what is held: whole pieces, or 50 g steps for weighed goods. An empty product
        // yields 0, and the caller skips it.
        return std::min(wanted, item.weighed ? std::floor(item.stock * 20) / 20 : std::floor(item.stock));
    }

    void _sale(QList<qint64>& recent)
    {
        QList<CartItem> cart;
        QSet<int> taken;
        Money subtotal;
        const int lines = _uniform(1, 5);
        // Repeated or empty products are skipped, and the attempts are capped at four per wanted
        // line, so a cart may hold fewer lines or none.
        for (int attempt = 0; cart.size() < lines && attempt < lines * 4; ++attempt) {
            const int index = _popularIndex();
            if (taken.contains(index))
                continue;
            Item& item = m_items[index];
            const double quantity = _takeQuantity(item);
            if (quantity <= 0)
                continue;
            taken.insert(index);
            cart.append(CartItem(item.product, quantity));
            subtotal = subtotal + item.product.priceMoney().multiply(quantity);
            item.stock -= quantity;
            // A product queued here is restocked at the start of the next day.
            if (!item.queued && item.stock < item.target / 3) {
                item.queued = true;
                m_restock.append(index);
            }
        }
        if (cart.isEmpty())
            return;
        // Three sales in a hundred take a 5 % discount.
        const bool discounted = _uniform(1, 100) <= 3;
        const Money discount = discounted ? subtotal.percent(5) : Money::zero();
        const Money total = subtotal - discount;
        const bool cash = _uniform(1, 10) <= 6;
        // Cash sales hand over the total rounded up to 10000 minor units. A total of 12345 gives
        // 20000.
        const qint64 handed = (total.minor() + 9999) / 10000 * 10000;
        // Cash goes in the first amount and non-cash in the second; a sale has one or the other,
        // never both.
        const Sale sale = m_repo->createSale(
            cash ? Money::fromMinor(handed) : Money::zero(), cash ? Money::zero() : total, discount,
            discounted ? QStringLiteral("Скидка постоянному покупателю") : QString(), cart);
        ++m_result.sales;
        recent.append(sale.id());
        // About one sale in a hundred comes back later the same day, in part.
        if (recent.size() > 10 && _uniform(1, 100) == 1) {
            // The sale ten back is refunded in full for its first line only. The size check keeps
            // this index in range.
            const qint64 saleId = recent.at(recent.size() - 10);
            const QList<SaleLine> saleLines = m_repo->saleLines(saleId);
            const SaleLine& line = saleLines.first();
            try {
                m_repo->returnSaleItems({{line.quantity(), line.id()}}, saleId, QStringLiteral("Брак"));
                // A line without a product id looks up 0 and credits nothing.
                if (const auto index = m_index.constFind(line.productId().value_or(0));
                    index != m_index.cend())
                    m_items[*index].stock += line.quantity();
                ++m_result.returns;
            } catch (const UserError&) {
                // Not enough cash in the drawer for the refund: the customer comes back another day.
            }
        }
    }

    void _day(const QDateTime& midnight, int day, int salesToday)
    {
        // The cashier logs in at 08:00, restocks, and opens the shift at 08:30.
        m_clock->set(midnight.addSecs(8 * 3600));
        // Cashiers take days in turn.
        const auto& [cashierId, pin] = m_cashiers[day % m_cashiers.size()];
        m_repo->login(pin);
        if (!m_restock.isEmpty())
            _restock();
        m_clock->advanceSeconds(30 * 60);
        const Shift shift = m_repo->openShift(cashierId);
        if (day % 7 == 0)
            m_repo->moveCash(Money::fromMinor(200000), QStringLiteral("Размен"), CashMovementType::deposit);
        // Twelve hours of trade, spread evenly.
        const qint64 step = std::max<qint64>(1, 12 * 3600 / std::max(1, salesToday));
        QList<qint64> recent;
        for (int i = 0; i < salesToday; ++i) {
            m_clock->advanceSeconds(step);
            _sale(recent);
        }
        const QDate date = midnight.date();
        // Rent on the 1st and the smaller bill on the 15th. Only the 1st also settles supplier
        // debts.
        if (date.day() == 1 || date.day() == 15)
            _administration(date.day() == 1);
        m_clock->advanceSeconds(5 * 60);
        // _administration may have switched to the administrator, so the cashier logs back in to
        // close.
        m_repo->login(pin);
        const Money drawer = m_repo->cashOnHand();
        const Money kept = Money::fromMinor(500000);
        // Everything above the kept 500000 minor units is collected.
        if (drawer > kept)
            m_repo->moveCash(drawer - kept, QStringLiteral("Инкассация"), CashMovementType::collection);
        const ShiftReport report = m_repo->shiftReport(shift.id);
        // Closing with the shift report's expected cash leaves no discrepancy.
        m_repo->closeShift(cashierId, QString(), report.expectedCash);
    }

    void _administration(bool monthStart)
    {
        m_repo->login(shopEmployees().first().pin);
        const QList<ExpenseCategory> categories = m_repo->expenseCategories();
        if (!categories.isEmpty()) {
            const QDateTime now = m_clock->now();
            m_repo->addExpense(Money::fromMinor(monthStart ? 8000000 : 1500000), categories.first().id(),
                               monthStart ? QStringLiteral("ООО «Арендодатель»")
                                          : QStringLiteral("ПАО «Энергосбыт»"),
                               QStringLiteral("%1-%2").arg(now.date().month()).arg(now.date().day()),
                               QString(), PaymentMethod::bank, now);
            // The cash expense is booked only when the drawer holds more than it.
            if (m_repo->cashOnHand() > Money::fromMinor(50000))
                m_repo->addExpense(Money::fromMinor(50000), categories.last().id(),
                                   QStringLiteral("Хозтовары"), QString(), QStringLiteral("Моющие средства"),
                                   PaymentMethod::cash, now);
        }
        if (monthStart) {
            for (const SupplierAccount& account : m_repo->supplierDebts()) {
                // Every supplier with a positive balance is paid it in full by bank.
                if (account.balanceMoney() > Money::zero())
                    m_repo->paySupplier(account.balanceMoney(), SupplierPaymentKind::payment,
                                        PaymentMethod::bank, QStringLiteral("Оплата по счёту"),
                                        m_clock->now(), account.supplierId);
            }
        }
    }

    ShopPlan m_plan;
    Progress m_progress;
    std::mt19937_64 m_random;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseService> m_database;
    std::unique_ptr<VildoRepository> m_repo;
    // Id and PIN of each cashier, in shopEmployees order.
    QList<std::pair<qint64, QString>> m_cashiers;
    QList<qint64> m_suppliers;
    QList<Item> m_items;
    QHash<qint64, int> m_index;
    // Item indexes waiting for the next morning's receipt.
    QList<int> m_restock;
    GeneratedShop m_result;
};

} // namespace

ShopPlan ShopPlan::large()
{
    return {.products = 50000,
            .suppliers = 300,
            .customers = 5000,
            .sales = 500000,
            .days = 730,
            .end = QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
            .name = QStringLiteral("large")};
}

ShopPlan ShopPlan::small(const QDateTime& end)
{
    // The small plan ends at midnight of the given day, keeping a thirty-day history up to it.
    return {.products = 300,
            .suppliers = 8,
            .customers = 50,
            .sales = 3000,
            .days = 30,
            .end = QDateTime(end.date(), QTime(0, 0)),
            .name = QStringLiteral("small")};
}

QString ShopPlan::cacheKey() const
{
    // Bumping generatorVersion changes the key, so a shop made by a changed generator lands in a
    // new folder.
    return QStringLiteral("%1-v%2-%3p-%4s-%5")
        .arg(name)
        .arg(generatorVersion)
        .arg(products)
        .arg(sales)
        .arg(end.date().toString(Qt::ISODate));
}

const QList<ShopEmployee>& shopEmployees()
{
    static const QList<ShopEmployee> people = [] {
        // Two administrators come first, then 18 cashiers with distinct PINs from 5100 in steps of
        // 37.
        QList<ShopEmployee> list{{QStringLiteral("Администратор"), QStringLiteral("2793"), true},
                                 {QStringLiteral("Елена Управляющая"), QStringLiteral("4826"), true}};
        for (int i = 0; i < 18; ++i)
            list.append({personName(i, i), QString::number(5100 + 37 * i), false});
        return list;
    }();
    return people;
}

QString productNoun(int index)
{
    return kinds.at(index % kinds.size()).noun;
}

QString productQualifier(int index)
{
    return qualifiers.at(index % qualifiers.size());
}

GeneratedShop generateShop(const QString& dataFolder, const ShopPlan& plan, const Progress& progress)
{
    // Refuses to generate over an existing database.
    if (QFile::exists(QDir(dataFolder).filePath(QStringLiteral("vildo.db"))))
        throw std::runtime_error("the data folder already holds a database");
    return Generator(dataFolder, plan, progress).run();
}

GeneratedShop cachedShop(const QString& cacheRoot, const ShopPlan& plan, const Progress& progress)
{
    const QString folder = QDir(cacheRoot).filePath(plan.cacheKey());
    const QString marker = QDir(folder).filePath(completeMarker);
    if (QFile::exists(marker)) {
        GeneratedShop shop;
        shop.dataFolder = folder;
        shop.databasePath = QDir(folder).filePath(QStringLiteral("vildo.db"));
        shop.reused = true;
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList parts = QString::fromUtf8(file.readAll()).split(QLatin1Char(' '));
            // A marker with fewer than four fields still reuses the folder, with zero counts.
            if (parts.size() >= 4) {
                shop.sales = parts[0].toLongLong();
                shop.returns = parts[1].toLongLong();
                shop.receipts = parts[2].toLongLong();
                shop.seconds = parts[3].toDouble();
            }
        }
        return shop;
    }
    // A folder without the marker is a broken or interrupted run and is wiped before regenerating.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const GeneratedShop shop = generateShop(folder, plan, progress);
    QSaveFile file(marker);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot mark the generated shop complete");
    file.write(QStringLiteral("%1 %2 %3 %4")
                   .arg(shop.sales)
                   .arg(shop.returns)
                   .arg(shop.receipts)
                   .arg(shop.seconds)
                   .toUtf8());
    // QSaveFile only replaces the marker on commit, so a crash mid-write leaves the folder
    // unmarked.
    file.commit();
    return shop;
}

} // namespace vildo::bench
